"""QUELT in a terminal made narrower than its 80 columns: instead of a cut screen
it says what it needs, each sentence broken between words to the width
there is, and draws its main menu once the terminal is wide enough."""
import os
import sys

from harness import Tmux, make_tempdir, remove_tree


def main(bin_dir):
    work = make_tempdir()
    try:
        with Tmux([os.path.join(bin_dir, "quelt")], cwd=work, width=80, height=25) as t:
            t.wait_for("Start Program")
            t.resize(40, 25)
            t.wait_for("larger")
            rows = [r.strip() for r in t.screen().split("\n") if r.strip()]
            assert rows == ["QUELT needs a terminal of at least 80", "columns by 25 rows.",
                            "This one has 40 columns by 25 rows.", "Please make it larger."], rows
            t.resize(80, 25)
            t.wait_for("Start Program")
            t.send("e")
            assert t.wait_exit() == 0
    finally:
        remove_tree(work)
    return "ok"


if __name__ == "__main__":
    print(main(sys.argv[1]))
