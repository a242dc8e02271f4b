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
- The same holds on monochrome terminal types (vt100 in UTF-8 and in the C
  locale, vt220 in the C locale, where lines are drawn with the alternate
  character set, and the PC type ansi-mono): a typed character costs
  itself, a highlight move the cells whose look changes (not the hotkey
  letters, bold before and after) and the codes between them, no
  attribute code directly after another; and their screens are, cell for
  cell (character, reverse, underline, bold, blink), what the terminal
  library draws when it draws every cell itself.
"""
import os
import re
import subprocess
import sys
import time

from ansi_screen import BLANK, COLUMNS, ROWS, AnsiScreen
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
# Codes that set attributes or switch the character set, and a cursor address.
LOOK_CODE = re.compile(rb"\x1b\[[0-9;]*m|[\x0e\x0f]|\x1b[()][0-9A-Z]")
CURSOR_ADDRESS = re.compile(rb"\x1b\[[0-9;]*H")
# The cells a Down from "Start Program" to "Instructions" changes: the two
# entries and the line at the bottom that explains the highlighted one.
MOVED_CELLS = b" Start Program          " + b" Instructions           " + b" Display Instructions for QUELT "
# The same on a monochrome terminal, where the hotkey letters look the same
# (bold) before and after, and are left as they are.
MONO_MOVED_CELLS = b" tart Program          " + b" nstructions           " + b" Display Instructions for QUELT "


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
    ("typed into a field", [(b"c", b"Configuration Screen"), (b"a", b"a"), (b"b", b"b"), (b"c", b"c")]),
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


class Mono:
    """A monochrome terminal type in a locale: its Down key, and whether it
    shows UTF-8 or one byte a character."""

    def __init__(self, term, down, env, utf8):
        self.term, self.down, self.env, self.utf8 = term, down, env, utf8

    def __str__(self):
        return "%s in %s" % (self.term, self.env["LC_ALL"])


MONO_TERMS = [
    Mono("vt100", b"\x1bOB", ENV, True),
    Mono("vt100", b"\x1bOB", {"LC_ALL": "C"}, False),  # lines in the alternate set, SO and SI
    Mono("vt220", b"\x1b[B", {"LC_ALL": "C"}, False),  # lines in the alternate set, ESC ( 0 and ESC ( B
    Mono("ansi-mono", b"\x1b[B", ENV, False),  # a PC type: CP437 bytes
]


def library_drawn_entries(bin_dir, directory):
    """The mono types' terminfo entries (and the ones without the repeat
    code the program draws PC types with) compiled into a directory of
    the test's own without msgr: on a terminal that cannot be moved about
    in reverse video the terminal library draws every cell, so the screens
    it draws are what the program's own frames must show."""
    shipped = os.path.join(os.path.abspath(bin_dir), "..", "share", "quelt", "terminfo")
    os.makedirs(directory)
    lookup = dict(os.environ, TERMINFO_DIRS=shipped + ":")
    for term in sorted({m.term for m in MONO_TERMS} | {m.term + "-norep" for m in MONO_TERMS}):
        entry = subprocess.run(["infocmp", "-x", term], env=lookup, capture_output=True, text=True)
        if entry.returncode != 0:
            continue
        source = os.path.join(directory, term + ".src")
        with open(source, "w") as f:
            f.write(re.sub(r"\bmsgr,", "", entry.stdout))
        subprocess.run(["tic", "-x", "-o", directory, source], check=True, capture_output=True)
    return {"TERMINFO": directory}


def mono_journey(binary, mono, steps, work, extra_env=None):
    """The screen after the steps, and the bytes each step's key cost."""
    env = dict(mono.env, TERM=mono.term, **(extra_env or {}))
    with PtySession([binary], work, env) as session:
        session.read_until(b"tart Program")
        session.read_for(0.5)
        sent = [bytes_for(session, mono.down if key == "down" else key, expected) for key, expected in steps]
        return AnsiScreen(utf8=mono.utf8).feed(session.output).cells, sent


def highlight_move_sends_its_cells_and_looks_once(mono, sent):
    name = str(mono)
    assert CODE.sub(b"", sent) == MONO_MOVED_CELLS, "%s: %r" % (name, sent)
    codes = [(m.start(), m.end(), m.group(0)) for m in LOOK_CODE.finditer(sent)]
    for (_, end, first), (start, _, second) in zip(codes, codes[1:]):
        both_attributes = SGR.fullmatch(first) and SGR.fullmatch(second)
        both_sets = not SGR.fullmatch(first) and not SGR.fullmatch(second)
        assert end != start or not (both_attributes or both_sets), "%s: two codes in a row in %r" % (name, sent)
    # The cursor may be parked after the cells; no look changes at the end.
    frame = re.sub(rb"(?:" + CURSOR_ADDRESS.pattern + rb")$", b"", sent)
    assert not re.search(rb"(?:" + LOOK_CODE.pattern + rb")$", frame), "%s: looks changed at the end: %r" % (name, sent)


def seen(cell):
    """A cell as it looks: a blank shows no bold or blink (the terminal
    library erases where the program writes blanks in them)."""
    return cell._replace(bright=False, blink=False) if cell.ch == " " else cell


def mono_frames_show_what_the_library_draws(binary, bin_dir, work):
    library = library_drawn_entries(bin_dir, os.path.join(work, "terminfo"))
    for mono in MONO_TERMS:
        for name, steps in JOURNEYS:
            screen, sent = mono_journey(binary, mono, steps, work)
            if name == "highlight move":
                highlight_move_sends_its_cells_and_looks_once(mono, sent[0])
            if name == "typed into a field":  # the first character sets the field's looks
                assert sent[2:] == [b"b", b"c"], "%s: %r for b and c" % (mono, sent[2:])
            drawn, library_sent = mono_journey(binary, mono, steps, work, library)
            if name == "typed into a field":  # the library resets the attributes after every update
                assert library_sent[2] != b"b", "%s: the library did not draw: %r" % (mono, library_sent)
            # A PC type cannot write the bottom-right cell without scrolling.
            corner = (ROWS - 1, COLUMNS - 1) if mono.term == "ansi-mono" else None
            wrong = [(r + 1, c + 1, screen[r][c], drawn[r][c]) for r in range(ROWS) for c in range(COLUMNS)
                     if (r, c) != corner and seen(screen[r][c]) != seen(drawn[r][c])]
            assert not wrong, "%s, %s: %d cells differ, the first (got, drawn) %r" % (mono, name, len(wrong),
                                                                                      wrong[:4])
            if corner:
                assert screen[corner[0]][corner[1]] == BLANK, (str(mono), name)


def main(bin_dir):
    binary = os.path.join(os.path.abspath(bin_dir), "quelt")
    work = make_tempdir()
    try:
        for term, down in TERMS:
            typed_characters_cost_themselves(binary, term, work)
            highlight_move_sends_changed_cells(binary, term, down, work)
        pc_terminal_shows_the_utf8_screen(binary, work)
        mono_frames_show_what_the_library_draws(binary, bin_dir, work)
    finally:
        remove_tree(work)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../build/bin"))
