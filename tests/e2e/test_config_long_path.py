"""Path fields longer than their 20 columns, in a real terminal: a path of
40 characters loaded from QUELT.CFG and then typed after Alt-D scrolls so
that the cursor stands just after it inside the field's columns 35 to 54,
the field showing the path's last 19 characters with the empty position
under the cursor; and paths of 41, 79 and 200 characters typed into both
fields are saved whole by F10, in the very directory typed (cmp)."""
import os
import subprocess
import sys

from harness import Tmux, dos_path, make_tempdir, remove_tree, write_config

FORTY = "C:\\ARCHIVE\\UPLOADS\\INCOMING\\CHECKED\\NEW1"
TYPED = "C:\\TOOLS\\PACKERS\\PKWARE\\VERSION2\\BIN\\ZIP"


def expect_full_field(t, path):
    rows = t.screen().split("\n")
    assert rows[4][34:54] == path[21:] + "\u00b7", rows[4]
    assert rows[4][54] == " ", rows[4]  # the box beside the field
    assert t.cursor() == (54, 5), t.cursor()


def directory_of_length(work, length):
    """A directory below `work` (made) whose DOS path has exactly `length`
    characters, in names of at most eight. Returns its host and DOS paths."""
    host, dos = work, dos_path(work)
    n = 0
    while len(dos) < length:
        left = length - len(dos) - 1
        take = min(8, 7 if left == 9 else left)
        name = chr(ord("A") + n % 26) + "X" * (take - 1)
        host, dos, n = os.path.join(host, name), dos + "\\" + name, n + 1
    os.makedirs(host)
    assert len(dos) == length, dos
    return host, dos


def typed_paths_are_saved_whole(bin_dir, length):
    work = make_tempdir()
    try:
        host, dos = directory_of_length(work, length)
        archiver = "D:" + dos[2:]
        with Tmux([os.path.join(bin_dir, "quelt")], cwd=work) as t:
            t.wait_for("Start Program")
            t.send("c")
            t.wait_for("Configuration Screen")
            t.send_literal(dos)
            t.wait_for(dos[-19:])
            t.send("Tab")
            t.send_literal(archiver)
            t.wait_for(archiver[-19:])
            t.send("F10")
            t.wait_for("Start Program")
            t.send("e")
            assert t.wait_exit() == 0
        expected = os.path.join(work, "expected.cfg")
        with open(expected, "wb") as f:
            f.write((dos + "\r\n" + archiver + "\r\n\r\n\r\n").encode("ascii"))
        subprocess.run(["cmp", expected, os.path.join(host, "QUELT.CFG")], check=True)
        assert not os.path.exists(os.path.join(work, "QUELT.CFG"))
    finally:
        remove_tree(work)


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
    for length in (41, 79, 200):
        typed_paths_are_saved_whole(bin_dir, length)
    return "ok"


if __name__ == "__main__":
    print(main(sys.argv[1]))
