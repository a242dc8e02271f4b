"""What a single key costs on the wire, per terminal type: the program runs
on a pseudo-terminal of the test's own, which reads the bytes it sends.

- A character typed into a field of the Configuration Screen is sent as
  that character and nothing else: the cursor is already after the last
  one and the colours are still the field's (no reset after a frame, no
  colour set again before the next character).
- A highlight move in the main menu sends the changed cells and no others,
  each once, with no colour code directly after another (a colour set
  twice) and no reset at the end of the frame.
"""
import os
import re
import sys
import time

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
        session.read_until(b"tart Program")
        session.read_for(1.5)  # the background may follow the rest a while later
        sent = bytes_for(session, down, b"Display Instructions for QUELT")
        text = CODE.sub(b"", sent)
        assert text == MOVED_CELLS, "%s: %r" % (term, sent)
        codes = [(m.start(), m.end()) for m in SGR.finditer(sent)]
        for (_, end), (start, _) in zip(codes, codes[1:]):
            assert end != start, "%s: colours set twice in %r" % (term, sent)
        assert not re.search(SGR.pattern + rb"$", sent), "%s: colours changed after the frame: %r" % (term, sent)


def main(bin_dir):
    binary = os.path.join(os.path.abspath(bin_dir), "quelt")
    work = make_tempdir()
    try:
        for term, down in TERMS:
            typed_characters_cost_themselves(binary, term, work)
            highlight_move_sends_changed_cells(binary, term, down, work)
    finally:
        remove_tree(work)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../build/bin"))
