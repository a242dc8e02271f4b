#!/usr/bin/env python3
"""Benchmarks of the terminal console with the built program on a
pseudo-terminal (not a test: it prints figures).

  python3 bench/terminal_bench.py [BIN_DIR] [RUNS] [TERM]

- start-up: from starting the program to the first drawn main menu (the
  last byte of the first screen);
- highlight move: bytes sent to the terminal for one Down in the menu;
- peak memory: the program's maximum resident set size.
Medians over RUNS runs (default 15)."""
import fcntl
import os
import pty
import select
import statistics
import struct
import sys
import tempfile
import termios
import time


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


def one_run(quelt, term):
    cwd = tempfile.mkdtemp(prefix="quelt-bench-")
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execve(quelt, [quelt], {"TERM": term, "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin"})
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    # The first screen: everything up to the message of row 1.
    data = b""
    marker = " Start QUELT Version 1.02 Program ".encode()
    while marker not in data:
        r, _, _ = select.select([fd], [], [], 5)
        if not r:
            raise RuntimeError("no menu")
        data += os.read(fd, 65536)
    rest, last = read_until_quiet(fd, 0.15)
    startup_ms = ((last if rest else time.monotonic()) - start) * 1000
    first_screen = len(data) + len(rest)

    os.write(fd, b"\x1b[B")
    move, _ = read_until_quiet(fd, 0.25)

    os.write(fd, b"e")
    read_until_quiet(fd, 0.3)
    _, status, usage = os.wait4(pid, 0)
    os.close(fd)
    os.rmdir(cwd)
    if os.waitstatus_to_exitcode(status) != 0:
        raise RuntimeError(f"exit status {status}")
    return startup_ms, first_screen, len(move), usage.ru_maxrss


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../build/bin")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    term = sys.argv[3] if len(sys.argv) > 3 else "xterm-256color"
    quelt = os.path.abspath(os.path.join(bin_dir, "quelt"))
    results = [one_run(quelt, term) for _ in range(runs)]
    startup = statistics.median(r[0] for r in results)
    screen = statistics.median(r[1] for r in results)
    move = statistics.median(r[2] for r in results)
    rss = statistics.median(r[3] for r in results)
    print(f"TERM={term}, {runs} runs, medians:")
    print(f"  start to first drawn menu: {startup:.1f} ms")
    print(f"  bytes of the first screen: {screen:.0f}")
    print(f"  bytes for one highlight move (Down): {move:.0f}")
    print(f"  peak memory (max RSS): {rss:.0f} KiB")


if __name__ == "__main__":
    main()
