"""The instructions from the main menu in a real terminal: open them, page
through, jump back to the top, close them, and the menu is back."""
import os
import sys

from harness import Tmux, make_tempdir, remove_tree

TITLE = "QUELT Version 1.02 Instructions"


def top_line(t):
    """The text on the viewer's first interior row (row 3, from column 7)."""
    return t.lines()[2][6:73].rstrip()


def wait_top(t, text, timeout=10.0):
    import time
    deadline = time.time() + timeout
    while time.time() < deadline:
        if top_line(t) == text:
            return
        time.sleep(0.05)
    raise AssertionError(f"top row is {top_line(t)!r}, not {text!r}; screen:\n{t.screen()}")


def main(bin_dir):
    drive = make_tempdir()
    try:
        with Tmux([os.path.join(bin_dir, "quelt")], cwd=drive) as t:
            t.wait_for("Main Menu")
            t.send("i")
            t.wait_for(TITLE)
            wait_top(t, "   QUELT allows you to create and insert FILE_ID.DIZ format")
            assert t.lines()[1].index(TITLE) == 24, t.screen()
            t.send("PageDown")
            wait_top(t, "this option once for each machine QUELT is installed on. The")
            t.send("PageDown")
            wait_top(t, "may then run QUELT on the re-zipped file. This current version")
            t.send("C-PageUp")
            wait_top(t, "   QUELT allows you to create and insert FILE_ID.DIZ format")
            t.send("Escape")
            t.wait_for("Start Program")
            assert TITLE not in t.screen(), t.screen()
            t.send("e")
            assert t.wait_exit() == 0
    finally:
        remove_tree(drive)


if __name__ == "__main__":
    main(sys.argv[1])
