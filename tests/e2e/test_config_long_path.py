"""A path field at its 40-character limit, in a real terminal: loaded from
QUELT.CFG and then typed after Alt-D, the text scrolls so that the cursor
stands just after it inside the field's 20 columns (35 to 54), and the
field shows the path's last 19 characters with the empty position under
the cursor."""
import os
import subprocess
import sys

from harness import Tmux, make_tempdir, remove_tree, write_config

FORTY = "C:\\ARCHIVE\\UPLOADS\\INCOMING\\CHECKED\\NEW1"
TYPED = "C:\\TOOLS\\PACKERS\\PKWARE\\VERSION2\\BIN\\ZIP"


def expect_full_field(t, path):
    rows = t.screen().split("\n")
    assert rows[4][34:54] == path[21:] + "\u00b7", rows[4]
    assert rows[4][54] == " ", rows[4]  # the box beside the field
    assert t.cursor() == (54, 5), t.cursor()


def main(bin_dir):
    assert len(FORTY) == 40 and len(TYPED) == 40
    work = make_tempdir()
    try:
        cfg = write_config(work, FORTY, "C:\\")
        with open(cfg, "rb") as f:
            old = f.read()
        with Tmux([os.path.join(bin_dir, "quelt")], cwd=work) as t:
            t.wait_for("Start Program")
            t.send("c")
            t.wait_for("Configuration Screen")
            t.wait_for(FORTY[21:])
            expect_full_field(t, FORTY)

            t.send("M-d")
            t.send_literal(TYPED)
            t.wait_for(TYPED[21:])
            expect_full_field(t, TYPED)

            t.send("Home")
            t.wait_for(TYPED[:20])
            assert t.cursor() == (35, 5), t.cursor()
            t.send("Escape")  # nothing is written
            t.wait_for("Start Program")
            t.send("e")
            assert t.wait_exit() == 0
        expected = os.path.join(work, "expected.cfg")
        with open(expected, "wb") as f:
            f.write(old)
        subprocess.run(["cmp", expected, cfg], check=True)
    finally:
        remove_tree(work)
    return "ok"


if __name__ == "__main__":
    print(main(sys.argv[1]))
