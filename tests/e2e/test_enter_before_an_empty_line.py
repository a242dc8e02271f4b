"""A FILE_ID.DIZ of five short paragraphs parted by empty lines, nine lines
in all. In the editor: Enter in the middle of line 1, then F10. The text cut
off goes into the empty line that followed and takes the next paragraph's
line up to it; no line is pushed off the end, so the last paragraph is still
there. FILE_ID.DIZ, read back with Python and out of the archive with
unzip, holds every word."""
import os
import sys

from harness import Tmux, assert_description_saved, lay_out_area, make_tempdir, open_editor, remove_tree

LOADED = ["abc def", "", "p3", "", "p5", "", "p7", "", "p9"]
# Empty lines are not written.
SAVED = ["abc ", "def p3", "p5", "p7", "p9"]


def main(bin_dir):
    work = make_tempdir()
    try:
        area = os.path.join(work, "AREA")
        lay_out_area(work, area, bin_dir)
        with open(os.path.join(area, "FILE_ID.DIZ"), "wb") as f:
            f.write(b"".join(line.encode("ascii") + b"\r\n" for line in LOADED))
        with Tmux([os.path.join(bin_dir, "quelt")], cwd=area) as t:
            t.wait_for("Start Program")
            open_editor(t, "TEST.ZIP")
            t.send("Right", "Right", "Right", "Right", "Enter")
            t.wait_for("def p3")
            rows = t.lines()
            # Lines 1 to 9 on rows 9 to 17, columns 19 to 63.
            shown = [rows[r][18:63].rstrip() for r in range(8, 17)]
            assert shown == ["abc", "", "def p3", "", "p5", "", "p7", "", "p9"], shown
            assert t.cursor() == (19, 11), t.cursor()
            t.send("F10")
            t.wait_for("Start Program", timeout=30)
        want = b"".join(line.encode("ascii") + b"\r\n" for line in SAVED)
        assert_description_saved(area, os.path.join(area, "TEST.ZIP"), want)
        return "ok"
    finally:
        remove_tree(work)


if __name__ == "__main__":
    print(main(sys.argv[1]))
