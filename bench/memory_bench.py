#!/usr/bin/env python3
"""Peak memory beside dialog in the same run (not a test: it prints figures).

  python3 bench/memory_bench.py [BIN_DIR] [ENTRIES]

- main menu: the program's maximum resident set (VmHWM of its process, read
  before it ends) once the main menu is drawn, QUELT's main menu against
  dialog's menu of the same four entries;
- chooser: the bytes per entry, the peak with a directory of ENTRIES
  archives (default 20000) less the peak with an empty one, over ENTRIES;
  QUELT's archive chooser against dialog --fselect on the same directories.
TERM=xterm-256color, LANG=C.UTF-8, an 80 x 25 pseudo-terminal."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from terminal_bench import CURSOR_QUESTION, XTERM_ANSWER, peak_memory_kib, read_until_quiet, start, stop  # noqa: E402
from link_bench import DIALOG_MENU  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "../tests/e2e"))
from harness import link_archiver, make_tempdir, write_config  # noqa: E402

TERM = "xterm-256color"


def settled(fd, marker, patience_s=2.0):
    """Reads until the marker came and the program is quiet; answers the
    question whether the terminal repeats as xterm does. Fails when nothing
    comes for patience_s."""
    data = b""
    answered = False
    while marker not in data:
        chunk, _ = read_until_quiet(fd, patience_s)
        if not chunk:
            raise RuntimeError(f"no {marker!r}")
        data += chunk
        if not answered and CURSOR_QUESTION in data:
            os.write(fd, XTERM_ANSWER)
            answered = True
    read_until_quiet(fd, 0.5)


def peak_of(argv, cwd, steps):
    """The peak resident set in KiB after each (keys, marker) step."""
    pid, fd = start(argv, TERM, cwd)
    try:
        for keys, marker in steps:
            if keys:
                os.write(fd, keys)
            settled(fd, marker)
        return peak_memory_kib(pid)
    finally:
        stop(pid, fd)


def area(entries, bin_dir):
    """A files area of `entries` empty archives, with a QUELT.CFG whose
    archiver is the built one: Start opens the chooser on it."""
    d = make_tempdir()
    write_config(d, "C:\\", link_archiver(os.path.join(d, "BIN"), bin_dir))
    for i in range(entries):
        open(os.path.join(d, f"A{i:05d}.ZIP"), "wb").close()
    return d


def main():
    bin_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../build/bin")
    entries = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
    quelt = [os.path.abspath(os.path.join(bin_dir, "quelt"))]
    dialog = shutil.which("dialog")
    empty, full = area(0, bin_dir), area(entries, bin_dir)
    try:
        menu = [(b"", b"tart Program")]
        q_menu = peak_of(quelt, empty, menu)
        line = f"Peak memory at the main menu: QUELT {q_menu} KiB"
        if dialog:
            d_menu = peak_of([dialog] + DIALOG_MENU, "/", [(b"", b"Configure Program")])
            line += f", dialog --menu {d_menu} KiB, QUELT / dialog {q_menu / d_menu:.2f}x"
        print(line)
        chooser = menu + [(b"s", b"Press ESC to Quit")]
        q_empty = peak_of(quelt, empty, chooser)
        q_full = peak_of(quelt, full, chooser)
        line = f"Chooser, {entries} entries: QUELT {(q_full - q_empty) * 1024 / entries:.0f} bytes per entry"
        if dialog:
            fselect = lambda d: [dialog, "--fselect", d + "/", "20", "70"]
            d_empty = peak_of(fselect(empty), "/", [(b"", b"BIN")])
            d_full = peak_of(fselect(full), "/", [(b"", b"BIN")])
            line += f", dialog --fselect {(d_full - d_empty) * 1024 / entries:.0f}"
        print(line)
    finally:
        shutil.rmtree(empty, ignore_errors=True)
        shutil.rmtree(full, ignore_errors=True)


if __name__ == "__main__":
    main()
