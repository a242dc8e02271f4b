"""What a single key costs on the wire, per terminal type: the program runs
on a pseudo-terminal of the test's own, which reads the bytes it sends.

- A character typed into a field of the Configuration Screen is sent as
  that character and nothing else: the cursor is already after the last
  one and the colours are still the field's (no reset after a frame, no
  colour set again before the next character).
- A highlight move in the main menu sends the changed cells and no others,
  each once, with no colour code directly after another (a colour set
  twice) and no reset at the end of the frame.
- What a PC terminal (CP437 bytes) is sent makes the screen a UTF-8
  terminal is sent, cell for cell (character, colours), read back through a
  model of an ANSI terminal: all but the bottom-right cell, which a PC
  terminal cannot be written without scrolling and which stays blank.
"""
import os
import re
import sys
import time

from ansi_screen import COLUMNS, ROWS, AnsiScreen
from harness import make_tempdir, remove_tree
from pty_session import PtySession

# terminal type, its Down key (in keypad mode); every one of these has
# colours, in UTF-8 or one byte a character (the PC and BBS types).
TERMS = [
    ("pcansi-25", b"\x1b[B"),
    ("ansi-bbs", b"\x1b[B"),
    ("xterm-256color", b"\x1bOB"),
    ("linux", b"\x1b[B"),
    ("tmux-256color", b"\x1bOB"),
]
ENV = {"LC_ALL": "C.UTF-8"}
CP437_TERMS = {"pcansi-25", "ansi-bbs"}  # PC and BBS types: a character is its CP437 byte
CODE = re.compile(rb"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b[()][0-9A-Za-z]|[\x00-\x1f]")
SGR = re.compile(rb"\x1b\[[0-9;]*m")
# The cells a Down from "Start Program" to "Instructions" changes: the two
# entries and the line at the bottom that explains the highlighted one.
MOVED_CELLS = b" Start Program          " + b" Instructions           " + b" Display Instructions for QUELT "


def bytes_for(session, key, expected):
    """Types a key and reads what comes back until `expected` is among it
    and the program has been quiet a moment: those bytes."""
    start = len(session.output)
    session.type(key)
    deadline = time.monotonic() + 20
    while expected not in session.output[start:]:
        assert time.monotonic() < deadline, "%r did not come: %r" % (expected, session.output[start:])
        session.read_for(0.1)
    session.read_for(0.3)
    return session.output[start:]


def main_menu_whole(session, term):
    """Reads until the main menu stands whole, its background (which may
    follow the rest a while later, after waiting for answers that never
    come here) in the top-left cell."""
    session.read_until(b"tart Program")
    deadline = time.monotonic() + 20
    while AnsiScreen(utf8=term not in CP437_TERMS).feed(session.output).cells[0][0][0] != "\u2593":
        assert time.monotonic() < deadline, "%s: no background: %r" % (term, session.output[-400:])
        session.read_for(0.1)


def typed_characters_cost_themselves(binary, term, work):
    with PtySession([binary], work, dict(ENV, TERM=term)) as session:
        session.read_until(b"tart Program")
        session.type(b"c")
        session.read_until(b"Configuration Screen")
        bytes_for(session, b"a", b"a")  # the field's colours are set once
        for ch in (b"b", b"c", b"d"):
            sent = bytes_for(session, ch, ch)
            assert sent == ch, "%s: %r for %r" % (term, sent, ch)


def highlight_move_sends_changed_cells(binary, term, down, work):
    with PtySession([binary], work, dict(ENV, TERM=term)) as session:
        main_menu_whole(session, term)
        sent = bytes_for(session, down, b"Display Instructions for QUELT")
        text = CODE.sub(b"", sent)
        assert text == MOVED_CELLS, "%s: %r" % (term, sent)
        codes = [(m.start(), m.end()) for m in SGR.finditer(sent)]
        for (_, end), (start, _) in zip(codes, codes[1:]):
            assert end != start, "%s: colours set twice in %r" % (term, sent)
        assert not re.search(SGR.pattern + rb"$", sent), "%s: colours changed after the frame: %r" % (term, sent)


# Keys typed one after another, each with text its frame shows.
JOURNEYS = [
    ("first screen", []),
    ("highlight move", [("down", b"Display Instructions for QUELT")]),
    ("typed into a field", [(b"c", b"Configuration Screen"), (b"a", b"a"), (b"b", b"b")]),
]


def screen_after(binary, term, down, steps, work):
    with PtySession([binary], work, dict(ENV, TERM=term)) as session:
        main_menu_whole(session, term)
        for key, expected in steps:
            bytes_for(session, down if key == "down" else key, expected)
        return AnsiScreen(utf8=term not in CP437_TERMS).feed(session.output).cells


def pc_terminal_shows_the_utf8_screen(binary, work):
    for name, steps in JOURNEYS:
        pc = screen_after(binary, "pcansi-25", b"\x1b[B", steps, work)
        utf8 = screen_after(binary, "xterm-256color", b"\x1bOB", steps, work)
        corner = (ROWS - 1, COLUMNS - 1)
        wrong = [(r + 1, c + 1, pc[r][c], utf8[r][c]) for r in range(ROWS) for c in range(COLUMNS)
                 if (r, c) != corner and pc[r][c] != utf8[r][c]]
        assert not wrong, "%s: %d cells differ, the first %r" % (name, len(wrong), wrong[:5])
        assert pc[corner[0]][corner[1]][0] == " ", name


def main(bin_dir):
    binary = os.path.join(os.path.abspath(bin_dir), "quelt")
    work = make_tempdir()
    try:
        for term, down in TERMS:
            typed_characters_cost_themselves(binary, term, work)
            highlight_move_sends_changed_cells(binary, term, down, work)
        pc_terminal_shows_the_utf8_screen(binary, work)
    finally:
        remove_tree(work)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../build/bin"))
