"""TERM, INT, HUP and QUIT while QUELT has handed the terminal back but
changed it for a moment: at the "Press any key" wait after an archiver that
could not be started (raw mode of its own) and during the exit's two signals
(cursor hidden). The terminal must come back as it was: `stty -g` gives the modes
from before the start and tmux shows the cursor. QUELT runs under dash, which
puts nothing back itself."""
import os
import shutil
import signal
import subprocess
import sys
import time
import unittest

from harness import Tmux, dos_path, make_tempdir, open_editor, remove_tree, write_config

BIN_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../build/bin"))
SHELL = shutil.which("dash") or "sh"
SIGNALS = [("SIGTERM", signal.SIGTERM), ("SIGINT", signal.SIGINT), ("SIGHUP", signal.SIGHUP), ("SIGQUIT", signal.SIGQUIT)]


def pane_tty(t):
    return t._tmux("display-message", "-p", "-t", t.name, "#{pane_tty}").stdout.strip()


def stty(t):
    return subprocess.run(["stty", "-g", "-F", pane_tty(t)], check=True, capture_output=True, text=True).stdout.strip()


def cursor_shown(t):
    return t._tmux("display-message", "-p", "-t", t.name, "#{cursor_flag}").stdout.strip() == "1"


class Run:
    """QUELT started by the shell, which first records the terminal's modes
    and QUELT's pid (the shell's own, as it becomes QUELT)."""

    def __init__(self, work):
        self.work = work
        self.before = os.path.join(work, "stty.before")
        self.pid_file = os.path.join(work, "quelt.pid")
        script = (f"ulimit -c 0; stty -g > {self.before}; echo $$ > {self.pid_file}; "
                  f"exec {os.path.join(BIN_DIR, 'quelt')}")
        self.tmux = Tmux([SHELL, "-c", script], cwd=work)

    def pid(self):
        with open(self.pid_file) as f:
            return int(f.read())

    def modes_before(self):
        with open(self.before) as f:
            return f.read().strip()


class HandedBackSignals(unittest.TestCase):
    def setUp(self):
        self.work = make_tempdir()
        with open(os.path.join(self.work, "A.ZIP"), "wb") as f:
            f.write(b"PK\x05\x06" + b"\0" * 18)
        os.mkdir(os.path.join(self.work, "NOPKZIP"))
        write_config(self.work, dos_path(self.work), dos_path(os.path.join(self.work, "NOPKZIP")))

    def tearDown(self):
        remove_tree(self.work)

    def check_restored(self, run, signum, what):
        t = run.tmux
        self.assertEqual(t.wait_exit(), 128 + signum, what)
        time.sleep(0.1)
        self.assertEqual(stty(t), run.modes_before(), what)
        self.assertTrue(cursor_shown(t), what)

    def test_a_signal_at_the_wait_after_the_archiver_puts_the_modes_back(self):
        for name, signum in SIGNALS:
            with self.subTest(signal=name):
                run = Run(self.work)
                with run.tmux as t:
                    t.wait_for("Main Menu")
                    open_editor(t, "A.ZIP", archiver_missing=True)
                    t.send("F10")
                    t.wait_for("Press any key", timeout=60)
                    # The wait reads its key in raw mode: the modes change.
                    deadline = time.time() + 10
                    while stty(t) == run.modes_before() and time.time() < deadline:
                        time.sleep(0.02)
                    self.assertNotEqual(stty(t), run.modes_before(), "the wait reads in raw mode")
                    os.kill(run.pid(), signum)
                    self.check_restored(run, signum, name)

    def test_a_signal_during_the_exit_signals_shows_the_cursor_again(self):
        for name, signum in SIGNALS:
            with self.subTest(signal=name):
                # The two signals last half a second; a signal that comes
                # after them finds QUELT ended, and the run is made again.
                for attempt in range(5):
                    run = Run(self.work)
                    with run.tmux as t:
                        t.wait_for("Main Menu")
                        pid = run.pid()
                        t.send("e", pause=0)
                        deadline = time.time() + 10
                        while cursor_shown(t) and time.time() < deadline:
                            time.sleep(0.005)
                        os.kill(pid, signum)
                        status = t.wait_exit()
                        if status == 0:
                            continue
                        self.check_restored(run, signum, name)
                        break
                else:
                    self.fail(f"{name} never came during the exit signals")


if __name__ == "__main__":
    unittest.main()
