#!/usr/bin/env python3
"""Benchmarks of the terminal console with the built program on a
pseudo-terminal, beside dialog's menu in the same run (not a test: it
prints figures).

  python3 bench/terminal_bench.py [BIN_DIR] [RUNS] [TERM]

- start-up: from starting the program to the first drawn main menu (the
  last byte of the first screen);
- first screen: the bytes up to then, QUELT's main menu and dialog's menu
  (the same four entries), in UTF-8; the pty answers QUELT's question
  whether the terminal repeats characters as xterm answers it;
- highlight move: bytes sent to the terminal for one Down in the menu;
- keys through the pty: 10,000 Down and Up keys in turns, typed as fast as
  the terminal takes them, the time until the last screen is drawn, the
  bytes sent and the program's CPU time;
- peak memory: the program's own maximum resident set (VmHWM of its
  process, read before it ends; the forking Python is not counted).
Medians over RUNS runs (default 15); the key runs are fewer (RUNS // 5,
at least 1)."""
import curses
import fcntl
import os
import pty
import select
import shutil
import statistics
import struct
import sys
import tempfile
import termios
import time

KEYS = 10000  # Down and Up in turns, so that every key moves the highlight
# QUELT asks where the cursor is after repeating a letter once on row 5,
# and again after repeating a block once (whether the terminal repeats
# characters, ASCII and beyond): the pty answers both as xterm does.
CURSOR_QUESTION = b"\x1b[6n"
XTERM_ANSWER = b"\x1b[5;3R\x1b[5;5R"
DOWN = UP = b""


def keys_of(term):
    """Down and Up as the terminal sends them in keypad mode (terminfo kcud1,
    kcuu1), which both programs switch on."""
    global DOWN, UP
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        curses.setupterm(term, devnull)
    finally:
        os.close(devnull)
    DOWN, UP = curses.tigetstr("kcud1"), curses.tigetstr("kcuu1")


def read_until_quiet(fd, quiet_s, limit_s=10.0):
    """Bytes read until nothing came for quiet_s; also the time of the last byte."""
    data = b""
    last = time.monotonic()
    end = last + limit_s
    while time.monotonic() < end:
        r, _, _ = select.select([fd], [], [], quiet_s)
        if not r:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
        last = time.monotonic()
    return data, last


def start(argv, term, cwd, lang="C.UTF-8"):
    """The program on a new 80 x 25 pseudo-terminal: its pid and the terminal."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execve(argv[0], argv, {"TERM": term, "LANG": lang, "PATH": "/usr/bin:/bin"})
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    return pid, fd


def stop(pid, fd):
    """Ends the program this module started (by its pid) and closes its terminal."""
    try:
        os.kill(pid, 15)
    except ProcessLookupError:
        pass
    os.waitpid(pid, 0)
    os.close(fd)


def first_screen(fd, marker, started):
    """Everything up to the marker and until the terminal is quiet: the bytes
    and the milliseconds from start to the last of them."""
    data = b""
    answered = False
    while marker not in data:
        r, _, _ = select.select([fd], [], [], 5)
        if not r:
            raise RuntimeError(f"no {marker!r}")
        data += os.read(fd, 65536)
        last = time.monotonic()
        if not answered and CURSOR_QUESTION in data:
            os.write(fd, XTERM_ANSWER)
            answered = True
    rest, rest_last = read_until_quiet(fd, 0.15)
    return len(data) + len(rest), ((rest_last if rest else last) - started) * 1000


def peak_memory_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise RuntimeError("no VmHWM")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def type_keys(fd, pid, keys):
    """Types the keys as fast as the terminal takes them while reading what
    comes back: the seconds until the last byte of the last screen, the
    bytes, and the program's CPU seconds over it."""
    cpu_before = cpu_seconds(pid)
    os.set_blocking(fd, False)
    left = keys
    received = 0
    began = time.monotonic()
    last = began
    while left:
        r, w, _ = select.select([fd], [fd], [], 5)
        if r:
            chunk = os.read(fd, 65536)
            received += len(chunk)
            last = time.monotonic()
        if w:
            try:
                left = left[os.write(fd, left[:4092]):]
            except BlockingIOError:
                pass
    os.set_blocking(fd, True)
    rest, rest_last = read_until_quiet(fd, 0.3, limit_s=60)
    if rest:
        last = rest_last
    return last - began, received + len(rest), cpu_seconds(pid) - cpu_before


def end(pid, fd, key):
    os.write(fd, key)
    read_until_quiet(fd, 0.3)
    _, status, _ = os.wait4(pid, 0)
    os.close(fd)
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"exit status {status}")


def quelt_run(quelt, term, with_keys):
    cwd = tempfile.mkdtemp(prefix="quelt-bench-")
    try:
        started = time.monotonic()
        pid, fd = start([quelt], term, cwd)
        screen, startup_ms = first_screen(fd, " Start QUELT Version 1.02 Program ".encode(), started)
        os.write(fd, DOWN)
        move, _ = read_until_quiet(fd, 0.25)
        keys = type_keys(fd, pid, (DOWN + UP) * (KEYS // 2)) if with_keys else None
        memory = peak_memory_kib(pid)
        end(pid, fd, b"e")
        return startup_ms, screen, len(move), memory, keys
    finally:
        shutil.rmtree(cwd, ignore_errors=True)


def dialog_run(dialog, term, with_keys):
    argv = [dialog, "--menu", "Main Menu", "12", "34", "4", "S", "Start Program", "I", "Instructions", "E",
            "Exit Program", "C", "Configure Program"]
    started = time.monotonic()
    pid, fd = start(argv, term, "/")
    screen, startup_ms = first_screen(fd, b"Configure Program", started)
    os.write(fd, DOWN)
    move, _ = read_until_quiet(fd, 0.25)
    keys = type_keys(fd, pid, (DOWN + UP) * (KEYS // 2)) if with_keys else None
    memory = peak_memory_kib(pid)
    os.write(fd, b"\x1b")  # ESC leaves dialog with status 255
    read_until_quiet(fd, 0.3)
    os.wait4(pid, 0)
    os.close(fd)
    return startup_ms, screen, len(move), memory, keys


def report(name, results):
    median = lambda i: statistics.median(r[i] for r in results)
    keyed = [r[4] for r in results if r[4] is not None]
    print(f"  {name}:")
    print(f"    start to first drawn menu: {median(0):.1f} ms")
    print(f"    bytes of the first screen: {median(1):.0f}")
    print(f"    bytes for one highlight move (Down): {median(2):.0f}")
    print(f"    peak memory (VmHWM): {median(3):.0f} KiB")
    if keyed:
        seconds = statistics.median(k[0] for k in keyed)
        print(f"    {KEYS} keys through the pty: {seconds * 1000:.0f} ms, "
              f"{statistics.median(k[1] for k in keyed):.0f} bytes, "
              f"{statistics.median(k[2] for k in keyed) * 1000:.0f} ms CPU")
        return seconds
    return None


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../build/bin")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    term = sys.argv[3] if len(sys.argv) > 3 else "xterm-256color"
    quelt = os.path.abspath(os.path.join(bin_dir, "quelt"))
    keys_of(term)
    key_runs = max(1, runs // 5)
    quelt_results, dialog_results = [], []
    dialog = shutil.which("dialog")
    for i in range(runs):  # the two programs in turns, so both see the same machine
        quelt_results.append(quelt_run(quelt, term, i < key_runs))
        if dialog:
            dialog_results.append(dialog_run(dialog, term, i < key_runs))
    print(f"TERM={term}, LANG=C.UTF-8, {runs} runs ({key_runs} with keys), medians:")
    q = report("QUELT", quelt_results)
    if dialog:
        d = report("dialog --menu", dialog_results)
        print(f"  QUELT / dialog: first screen {statistics.median(r[1] for r in quelt_results) / statistics.median(r[1] for r in dialog_results):.2f}x"
              + (f", keys through the pty {q / d:.2f}x" if q and d else ""))
    else:
        print("  (dialog is not installed: no comparison)")


if __name__ == "__main__":
    main()
