"""Every signal whose default action ends a program, sent to QUELT while its
main menu is up, first hands the terminal back and then ends QUELT as the
signal would: tmux reports the normal screen, a visible cursor and no mouse
reporting, `stty -g` gives the modes the terminal had before, and the shell
sees the signal as the cause of the end."""
import os
import signal
import subprocess
import sys
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

from harness import Tmux, make_tempdir, remove_tree

BIN_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../build/bin"))

ENDING = ["SIGHUP", "SIGINT", "SIGQUIT", "SIGILL", "SIGTRAP", "SIGABRT", "SIGBUS", "SIGFPE", "SIGUSR1", "SIGSEGV",
          "SIGUSR2", "SIGPIPE", "SIGALRM", "SIGTERM", "SIGSTKFLT", "SIGXCPU", "SIGXFSZ", "SIGVTALRM", "SIGPROF",
          "SIGIO", "SIGPWR", "SIGSYS"]


def signals():
    table = [(name, int(getattr(signal, name))) for name in ENDING]
    table += [("SIGRTMIN", int(signal.SIGRTMIN)), ("SIGRTMIN+3", int(signal.SIGRTMIN) + 3),
              ("SIGRTMAX", int(signal.SIGRTMAX))]
    return table


def flags(t):
    return t._tmux("display-message", "-p", "-t", t.name,
                   "#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag} "
                   "#{mouse_standard_flag} #{mouse_sgr_flag}").stdout.split()


def end_by(signum):
    """Starts QUELT, sends it the signal and returns what it left behind."""
    work = make_tempdir()
    try:
        before = os.path.join(work, "stty.before")
        pid_file = os.path.join(work, "quelt.pid")
        # The shell records the modes, then becomes QUELT, so its pid is QUELT's.
        script = f"ulimit -c 0; stty -g > {before}; echo $$ > {pid_file}; exec {os.path.join(BIN_DIR, 'quelt')}"
        with Tmux(["sh", "-c", script], cwd=work) as t:
            t.wait_for("Main Menu")
            running = flags(t)
            with open(pid_file) as f:
                pid = int(f.read())
            os.kill(pid, signum)
            status = t.wait_exit()
            time.sleep(0.1)
            after_flags = flags(t)
            tty = t._tmux("display-message", "-p", "-t", t.name, "#{pane_tty}").stdout.strip()
            after = subprocess.run(["stty", "-g", "-F", tty], check=True, capture_output=True, text=True).stdout.strip()
        with open(before) as f:
            modes_before = f.read().strip()
        return {"running": running, "status": status, "flags": after_flags, "modes": (modes_before, after)}
    finally:
        remove_tree(work)


class TerminalSignals(unittest.TestCase):
    def test_each_ending_signal_hands_the_terminal_back_and_ends_quelt(self):
        table = signals()
        with ThreadPoolExecutor(max_workers=8) as pool:
            runs = {name: pool.submit(end_by, signum) for name, signum in table}
            results = {name: run.result() for name, run in runs.items()}
        for name, signum in table:
            with self.subTest(signal=name):
                r = results[name]
                # Full screen with mouse reporting while the menu was up.
                self.assertEqual(r["running"][0], "1")
                self.assertEqual(r["running"][3], "1")
                self.assertEqual(r["status"], 128 + signum)
                self.assertEqual(r["flags"], ["0", "1", "0", "0", "0", "0"])
                self.assertEqual(r["modes"][1], r["modes"][0])


if __name__ == "__main__":
    unittest.main()
