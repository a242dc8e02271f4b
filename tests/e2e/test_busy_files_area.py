"""Start in a files area that changes while the list is shown. First a
directory "My File" is made beside the starting directory "My Files" (shown
as MYFILE~1), which takes that alias; then the chosen archive is removed
before Enter. Each time the description goes into the starting directory
only, no archive is made or changed, and one line says why nothing was
added. Checked on disk with unzip, cmp and a walk of the whole tree."""
import os
import subprocess
import sys

from harness import Tmux, dos_path, file_tree as tree, lay_out_area, make_tempdir, remove_tree, type_over_first_line

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
QUELT = os.path.abspath(os.path.join(BIN, "quelt"))
TEXT = "UPLOAD 2.0: a game checked by the sysop"  # longer than the default line it types over


def choose_type_and_see(t, change, line):
    """Start, make the change while the list shows TEST.ZIP, choose it, type,
    F10; the line must say why nothing was added."""
    t.wait_for("Start Program")
    t.send("s")
    t.wait_for("TEST.ZIP")
    change()
    t.send("Enter")
    t.wait_for("Enter the FILE_ID.DIZ Text for File")
    type_over_first_line(t, TEXT)
    t.send("F10")
    # However the terminal breaks the line: compared without any blanks.
    screen = t.wait_for_words("Press any key")
    assert "".join(line.split()) in "".join(screen.split()), screen
    assert "nothingwasadded" in "".join(screen.split()), screen
    t.send("Enter")
    t.wait_for("Start Program")
    t.send("e")
    assert t.wait_exit() == 0


def expect_description_in(start):
    with open(os.path.join(start, "FILE_ID.DIZ"), "rb") as f:
        diz = f.read()
    assert diz == TEXT.encode("cp437") + b"\r\n", diz


def alias_taken_by_a_sibling():
    work = make_tempdir()
    try:
        start = os.path.join(work, "My Files")
        lay_out_area(work, start, BIN)
        with open(os.path.join(start, "TEST.ZIP"), "rb") as f:
            archive_before = f.read()
        sibling = os.path.join(work, "My File")
        with Tmux([QUELT], cwd=start) as t:
            # The archive is still there: the line says under which name.
            choose_type_and_see(t, lambda: os.mkdir(sibling),
                                "The name " + dos_path(work) + "\\MYFILE~1\\TEST.ZIP no longer names the chosen "
                                "archive, which is now " + dos_path(work) + "\\MYFILE~2\\TEST.ZIP")
        assert os.listdir(sibling) == [], os.listdir(sibling)
        expect_description_in(start)
        # The chosen archive is byte for byte as it was, with no description.
        subprocess.run(["cmp", "-", os.path.join(start, "TEST.ZIP")], input=archive_before, check=True)
        listing = subprocess.run(["unzip", "-l", os.path.join(start, "TEST.ZIP")], check=True,
                                 capture_output=True, text=True).stdout
        assert "FILE_ID.DIZ" not in listing, listing
        # Nothing else appeared anywhere: no temporary, no second archive.
        assert sorted(tree(work)) == sorted(["BIN/", "BIN/pkzip", "My Files/", "My File/", "My Files/TEST.ZIP",
                                             "My Files/QUELT.CFG", "My Files/FILE_ID.DIZ"]), sorted(tree(work))
    finally:
        remove_tree(work)


def archive_removed_before_the_choice():
    work = make_tempdir()
    try:
        start = os.path.join(work, "AREA")
        lay_out_area(work, start, BIN)
        with Tmux([QUELT], cwd=start) as t:
            choose_type_and_see(t, lambda: os.remove(os.path.join(start, "TEST.ZIP")),
                                "The chosen archive " + dos_path(start) + "\\TEST.ZIP no longer exists")
        assert not os.path.exists(os.path.join(start, "TEST.ZIP")), "an archive was made"
        expect_description_in(start)
        assert sorted(tree(work)) == sorted(["BIN/", "BIN/pkzip", "AREA/", "AREA/QUELT.CFG",
                                             "AREA/FILE_ID.DIZ"]), sorted(tree(work))
    finally:
        remove_tree(work)


if __name__ == "__main__":
    alias_taken_by_a_sibling()
    archive_removed_before_the_choice()
    print("ok")
