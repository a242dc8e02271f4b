"""QUELT on a terminal that answers nothing it is asked (a BBS client, a
link that drops replies), typed at as a user far away types: ahead, and
with pauses. The terminal here is a pseudo-terminal of the test's own that
never answers.

- The main menu comes with no repeat code: nothing says this terminal
  repeats.
- ESC, then "e" a second after it, both typed while the question is out
  (here: for ever), are ESC (ignored by the menu) and the Exit hotkey, not
  Alt-E: every byte keeps the time it came.
- Keys typed ahead in one burst while the first screen is on its way (Down
  twice to Exit, Enter) are each taken.
"""
import os
import re
import select
import sys
import time

from harness import make_tempdir, remove_tree
from pty_session import PtySession

REPEAT = re.compile(rb"\x1b\[\d+b")
QUESTION = b"X\x1b[1b\x1b[6n\xe2\x96\x93\x1b[1b\x1b[6n\x1b[5;1H\x1b[K"


def wait_for_question(session):
    """Until QUELT has taken the terminal: its question whether the terminal
    repeats is the first thing it sends."""
    deadline = time.monotonic() + 20
    while QUESTION not in session.output:
        assert time.monotonic() < deadline, session.output[-400:]
        session.read_for(0.1)


def exit_code(session, timeout=30.0):
    """Reads what QUELT writes until it ends; its exit code."""
    deadline = time.monotonic() + timeout
    while session.proc.poll() is None:
        assert time.monotonic() < deadline, "QUELT did not end; the last bytes: %r" % session.output[-400:]
        session.read_for(0.2)
    session.read_for(0.1)
    return session.proc.returncode


def run(binary, work, typing):
    """QUELT on the silent terminal, typed at by `typing` once it has taken
    the terminal: it must end with exit code 0, and never have sent a
    repeat code."""
    with PtySession([binary], work, {"TERM": "xterm-256color", "LANG": "C.UTF-8"}) as session:
        wait_for_question(session)
        typing(session)
        code = exit_code(session)
        assert code == 0, (code, session.output[-400:])
        assert b"Main Menu" in session.output
        assert REPEAT.findall(session.output.replace(QUESTION, b"")) == [], "repeats on a terminal that never answered"


def esc_then_exit_hotkey(session):
    """While the first screen is on its way: ESC, and a second later "e"."""
    session.type(b"\x1b")
    session.read_for(1.0)  # far past the escape delay: ESC is a key of its own
    session.type(b"e")


def burst_typed_ahead(session):
    """While the first screen is on its way: Down, Down (Exit), Enter."""
    session.type(b"\x1b[B\x1b[B\r")


def main(bin_dir):
    binary = os.path.join(os.path.abspath(bin_dir), "quelt")
    work = make_tempdir()
    try:
        run(binary, work, esc_then_exit_hotkey)
        run(binary, work, burst_typed_ahead)
    finally:
        remove_tree(work)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../build/bin"))
