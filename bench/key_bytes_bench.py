#!/usr/bin/env python3
"""The bytes one key costs, per terminal type, QUELT beside dialog in the same
run (not a test: it prints figures).

  python3 bench/key_bytes_bench.py [BIN_DIR]

- highlight move: one Down in the main menu (dialog: in its menu of the same
  four entries); beside QUELT's figure the characters of the cells it
  changes, the part of the floor no terminal type can go below (the rest
  is cursor addresses and colour codes);
- typed character: the second and third of three characters typed into the
  first field of the Configuration Screen (dialog: into an --inputbox).
80 x 25 pseudo-terminal, LANG=C.UTF-8; the question whether the terminal
repeats is answered as xterm answers it."""
import curses
import os
import re
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from link_bench import DIALOG_MENU, TERMS  # noqa: E402
from terminal_bench import CURSOR_QUESTION, XTERM_ANSWER, read_until_quiet, start, stop  # noqa: E402

CODE = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|[\x00-\x1f]")


def down_key(term):
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        curses.setupterm(term, devnull)
    finally:
        os.close(devnull)
    return curses.tigetstr("kcud1")


def bytes_after(argv, cwd, term, keys):
    """What the program sends after each key, typed one at a time once the
    screen before it is quiet."""
    pid, fd = start(argv, term, cwd)
    try:
        first, _ = read_until_quiet(fd, 1.6)
        if CURSOR_QUESTION in first:
            os.write(fd, XTERM_ANSWER)
            read_until_quiet(fd, 1.5)
        sent = []
        for key in keys:
            os.write(fd, key)
            sent.append(read_until_quiet(fd, 0.4)[0])
        return sent
    finally:
        stop(pid, fd)


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../build/bin")
    quelt = [os.path.abspath(os.path.join(bin_dir, "quelt"))]
    dialog = shutil.which("dialog")
    cwd = tempfile.mkdtemp(prefix="quelt-key-bytes-")
    try:
        print("Bytes per key, QUELT (its changed cells' characters) / dialog:")
        for term in TERMS:
            down = down_key(term)
            move = bytes_after(quelt, cwd, term, [down])[0]
            typed = bytes_after(quelt, cwd, term, [b"c", b"a", b"b", b"c"])[2:]
            line = (f"  {term}: highlight move {len(move)} ({len(CODE.sub(b'', move))})"
                    f", typed character {'/'.join(str(len(t)) for t in typed)}")
            if dialog:
                d_move = bytes_after([dialog] + DIALOG_MENU, "/", term, [down])[0]
                d_typed = bytes_after([dialog, "--inputbox", "Name", "8", "40"], "/", term, [b"a", b"b", b"c"])[1:]
                line += f"; dialog {len(d_move)}, {'/'.join(str(len(t)) for t in d_typed)}"
            print(line)
    finally:
        shutil.rmtree(cwd, ignore_errors=True)


if __name__ == "__main__":
    main()
