#!/usr/bin/env python3
"""The first screen over a model of a remote link, QUELT beside dialog's
menu in the same run (not a test: it prints figures).

  python3 bench/link_bench.py [BIN_DIR] [RUNS]

The programs run on a local pseudo-terminal; the link between it and the
far terminal is modelled: each direction is delayed by the link's one-way
time, and the bytes the program writes go out at the link's bytes per
second (10 bits a byte, as a modem sends them), one after another. The far
terminal answers QUELT's two questions (where the cursor is after a letter
and after a block repeated once) as xterm does, once each question has
arrived, or never (a silent terminal). Per link:

- time to the first full screen: from the start to the modelled arrival
  of the last byte of the first main menu at the far end;
- bytes of that screen.

Then the bytes of the first screen per terminal type, answering and
silent, against dialog's. Medians over RUNS runs (default 3)."""
import os
import select
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_bench import read_until_quiet, start, stop  # noqa: E402

QUESTION = b"\x1b[6n"
XTERM_ANSWERS = [b"\x1b[5;3R", b"\x1b[5;5R"]
QUELT_MARKER = b" Start QUELT Version 1.02 Program "
DIALOG_MARKER = b"Configure Program"
DIALOG_MENU = ["--menu", "Main Menu", "12", "34", "4", "S", "Start Program", "I", "Instructions", "E",
               "Exit Program", "C", "Configure Program"]

# name, one-way seconds, bytes per second (None: as fast as the pty), the terminal answers
LINKS = [
    ("local, answering", 0.0, None, True),
    ("local, silent", 0.0, None, False),
    ("300 ms one way, answering", 0.3, None, True),
    ("300 ms one way, silent", 0.3, None, False),
    ("2 s one way, answering", 2.0, None, True),
    ("2 s one way, silent", 2.0, None, False),
    ("2,400 bps, 50 ms one way, answering", 0.05, 240, True),
    ("9,600 bps, 200 ms one way, answering", 0.2, 960, True),
]
TERMS = ["xterm-256color", "tmux-256color", "screen-256color", "linux", "vt100", "pcansi-25"]


def over_link(fd, marker, started, one_way, bytes_per_s, answers):
    """Reads the first screen as the link would carry it: its bytes and the
    seconds from the start to the arrival of its last byte at the far end."""
    data = b""
    free_at = started  # when the link has sent everything given to it
    arrival = started
    due = []  # (when the program reads it, answer)
    asked = 0
    quiet_since = None
    while True:
        now = time.monotonic()
        while due and due[0][0] <= now:
            os.write(fd, due.pop(0)[1])
        # Quiet for longer than the background may wait for the answers.
        if marker in data and not due and quiet_since is not None and now - quiet_since > 1.5:
            return len(data), arrival - started
        wait = min(0.05, max(0.0, due[0][0] - now)) if due else 0.05
        ready, _, _ = select.select([fd], [], [], wait)
        if not ready:
            if quiet_since is None:
                quiet_since = time.monotonic()
            if now - started > 60:
                raise RuntimeError(f"no {marker!r}")
            continue
        quiet_since = None
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            raise RuntimeError("the program ended")
        read_at = time.monotonic()
        begin = max(free_at, read_at)
        seconds_for = (lambda n: n / bytes_per_s) if bytes_per_s else (lambda n: 0.0)
        free_at = begin + seconds_for(len(chunk))
        arrival = free_at + one_way
        chunk_start = len(data)
        data += chunk
        # Each question reaches the terminal once its own last byte has.
        at = data.find(QUESTION)
        for _ in range(asked):
            at = data.find(QUESTION, at + 1)
        while answers and asked < len(XTERM_ANSWERS) and at >= 0:
            question_arrives = begin + seconds_for(max(0, at - chunk_start) + len(QUESTION)) + one_way
            answer = XTERM_ANSWERS[asked]
            due.append((question_arrives + one_way + seconds_for(len(answer)), answer))
            asked += 1
            at = data.find(QUESTION, at + 1)


def one_run(argv, term, cwd, marker, link, end_key):
    _, one_way, bytes_per_s, answers = link
    started = time.monotonic()
    pid, fd = start(argv, term, cwd)
    try:
        return over_link(fd, marker, started, one_way, bytes_per_s, answers)
    finally:
        try:
            os.write(fd, end_key)
            read_until_quiet(fd, 0.3)
        except OSError:
            pass
        stop(pid, fd)


def median_run(argv, term, cwd, marker, link, end_key, runs):
    results = [one_run(argv, term, cwd, marker, link, end_key) for _ in range(runs)]
    return statistics.median(r[0] for r in results), statistics.median(r[1] for r in results)


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../build/bin")
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    quelt = [os.path.abspath(os.path.join(bin_dir, "quelt"))]
    dialog_path = shutil.which("dialog")
    dialog = [dialog_path] + DIALOG_MENU if dialog_path else None
    cwd = tempfile.mkdtemp(prefix="quelt-link-bench-")
    try:
        print(f"The first screen over a modelled link, TERM=xterm-256color, {runs} runs, medians:")
        for link in LINKS:
            q_bytes, q_s = median_run(quelt, "xterm-256color", cwd, QUELT_MARKER, link, b"e", runs)
            line = f"  {link[0]}: QUELT {q_s * 1000:.0f} ms, {q_bytes:.0f} bytes"
            if dialog:
                d_bytes, d_s = median_run(dialog, "xterm-256color", "/", DIALOG_MARKER, link, b"\x1b", runs)
                line += f"; dialog {d_s * 1000:.0f} ms, {d_bytes:.0f} bytes; QUELT - dialog {(q_s - d_s) * 1000:+.0f} ms"
            print(line)
        print("Bytes of the first screen per terminal type (local link), QUELT answering / silent, dialog:")
        for term in TERMS:
            answering, _ = median_run(quelt, term, cwd, QUELT_MARKER, LINKS[0], b"e", 1)
            silent, _ = median_run(quelt, term, cwd, QUELT_MARKER, LINKS[1], b"e", 1)
            line = f"  {term}: QUELT {answering:.0f} / {silent:.0f}"
            if dialog:
                try:
                    d_bytes, _ = median_run(dialog, term, "/", DIALOG_MARKER, LINKS[1], b"\x1b", 1)
                    line += f", dialog {d_bytes:.0f}"
                except RuntimeError:
                    line += ", dialog: no menu on this type"
            print(line)
    finally:
        shutil.rmtree(cwd, ignore_errors=True)


if __name__ == "__main__":
    main()
