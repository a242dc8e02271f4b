"""The main menu on monochrome terminal types in tmux: the highlighted row
is in reverse video and the others are not, so the highlight can be seen
without colour; it follows the arrow keys."""
import os
import sys

from harness import Tmux, make_tempdir, remove_tree, screen_cells

MENU_TEXT_COLUMNS = range(30, 52)  # the row text after the hotkey letter


def reverse_cells(captured):
    """capture-pane -e output as rows of (character, reverse), from 1."""
    return [[(c.char, c.reverse) for c in row] for row in screen_cells(captured)]


def reversed_columns(rows, row):
    return [rows[row - 1][c - 1][1] for c in MENU_TEXT_COLUMNS]


def main(bin_dir):
    quelt = os.path.join(os.path.abspath(bin_dir), "quelt")
    work = make_tempdir()
    try:
        for term in ("vt100", "vt220"):
            with Tmux([quelt], cwd=work, term=term) as t:
                t.wait_for("Exit Program")
                rows = reverse_cells(t.screen(colours=True))
                assert "".join(ch for ch, _ in rows[9][28:41]) == "Start Program", (term, rows[9])
                assert all(reversed_columns(rows, 10)), (term, "highlighted row 1 not in reverse")
                for r in (11, 12, 14):
                    assert not any(reversed_columns(rows, r)), (term, "row %d in reverse" % r)
                assert rows[0][0] == ("\u2593", False), (term, rows[0][0])
                t.send("Down")
                t.wait_for("Display Instructions")  # row 2's message
                rows = reverse_cells(t.screen(colours=True))
                assert all(reversed_columns(rows, 11)), (term, "row 2 not highlighted after Down")
                assert not any(reversed_columns(rows, 10)), (term, "row 1 still in reverse")
        return "ok"
    finally:
        remove_tree(work)


if __name__ == "__main__":
    print(main(sys.argv[1]))
