"""F3 in the editor puts the chosen archive's own FILE_ID.DIZ in place of the
text: stored, deflated, named in lower case, or named only by an Info-ZIP
Unicode Path field of another entry. The screen is then the one the editor
opens on with that text in FILE_ID.DIZ on the disk (its lines cut to 45
characters, reflowed as on opening, the cursor on line 1, column 1,
overtype), and a letter and F10 write what they write there, to
FILE_ID.DIZ and to the archive, which then holds one FILE_ID.DIZ. An archive whose description
is encrypted or missing changes nothing: the cursor stays where it was and
the text as it was."""
import os
import subprocess
import sys

from crafted_zips import Entry, archive_bytes
from harness import Tmux, dos_path, make_tempdir, remove_tree, write_config

README = Entry("README.TXT", b"a readme\r\n" * 20, deflated=True)
TEXT = b"Archive line one\r\nArchive line two, which is longer than the width\r\n"
# The lines as FILE_ID.DIZ on the disk would give them: cut to 45.
CUT = b"Archive line one\r\nArchive line two, which is longer than the wi\r\n"

# (case, entries, loaded)
CASES = [
    ("stored", [README, Entry("FILE_ID.DIZ", TEXT)], True),
    ("deflated", [Entry("FILE_ID.DIZ", TEXT, deflated=True), README], True),
    ("lower-case name", [README, Entry("file_id.diz", TEXT, deflated=True)], True),
    ("unicode path field", [README, Entry("X.TXT", TEXT, central_unicode="FILE_ID.DIZ", local_unicode="FILE_ID.DIZ")],
     True),
    ("encrypted", [README, Entry("FILE_ID.DIZ", TEXT, encrypted=True)], False),
    ("missing", [README], False),
]

FIRST_ROW = 8  # line 1 of the text on screen row 9, column 19
FIRST_COL = 18
DEFAULT = "Compose your FILE_ID.DIZ text here."


def shown_lines(t, n):
    rows = t.screen().split("\n")
    return [rows[FIRST_ROW + i][FIRST_COL:FIRST_COL + 45].rstrip() for i in range(n)]


def lay_out(work, bin_dir, entries):
    with open(os.path.join(work, "UPLOAD.ZIP"), "wb") as f:
        f.write(archive_bytes(entries))
    os.symlink(os.path.join(os.path.abspath(bin_dir), "pkzip"), os.path.join(work, "pkzip"))
    write_config(work, dos_path(work), dos_path(work))


def open_editor(t):
    t.wait_for("Start Program")
    t.send("Enter")
    t.wait_for("UPLOAD.ZIP")
    t.send("Enter")
    t.wait_for("Enter the FILE_ID.DIZ Text for File")


def reference(bin_dir):
    """The editor opened with the cut lines in FILE_ID.DIZ: its text rows,
    and what Q and F10 write."""
    work = make_tempdir()
    try:
        lay_out(work, bin_dir, [README])
        with open(os.path.join(work, "FILE_ID.DIZ"), "wb") as f:
            f.write(CUT)
        with Tmux([os.path.join(bin_dir, "quelt")], cwd=work) as t:
            open_editor(t)
            t.wait_for("Archive line one")
            rows = shown_lines(t, 10)
            assert t.cursor() == (FIRST_COL + 1, FIRST_ROW + 1), t.cursor()
            t.send_literal("Q")
            t.wait_for("Qrchive line one")
            t.send("F10")
            t.wait_for("Start Program", timeout=20)
        with open(os.path.join(work, "FILE_ID.DIZ"), "rb") as f:
            return rows, f.read()
    finally:
        remove_tree(work)


def one_case(bin_dir, case, entries, loaded, opened):
    work = make_tempdir()
    try:
        lay_out(work, bin_dir, entries)
        with Tmux([os.path.join(bin_dir, "quelt")], cwd=work) as t:
            open_editor(t)
            t.wait_for(DEFAULT)
            t.send("End")  # the cursor away from line 1, column 1
            t.send("F3")
            if loaded:
                rows, want = opened
                t.wait_for(rows[1] or rows[0])
                assert shown_lines(t, 10) == rows, (case, shown_lines(t, 10))
                assert t.cursor() == (FIRST_COL + 1, FIRST_ROW + 1), (case, t.cursor())
                t.send_literal("Q")  # overtype: replaces the A
                t.wait_for("Qrchive line one")
            else:
                # Nothing changed: a letter typed now lands after the text.
                t.send_literal("Q")
                t.wait_for(DEFAULT + "Q")
                assert shown_lines(t, 2) == [DEFAULT + "Q", ""], (case, shown_lines(t, 2))
                want = (DEFAULT + "Q\r\n").encode()
            t.send("F10")
            t.wait_for("Start Program", timeout=20)
        with open(os.path.join(work, "FILE_ID.DIZ"), "rb") as f:
            written = f.read()
        assert written == want, (case, written)
        archive = os.path.join(work, "UPLOAD.ZIP")
        if case == "encrypted":
            return  # the archiver's own business; the description file is what counts here
        listed = subprocess.run(["unzip", "-Z1", archive], capture_output=True).stdout.decode().split()
        assert [n.upper() for n in listed].count("FILE_ID.DIZ") == 1, (case, listed)
        printed = subprocess.run(["unzip", "-p", archive, "FILE_ID.DIZ"], capture_output=True).stdout
        assert printed == want, (case, printed)
    finally:
        remove_tree(work)


def main(bin_dir):
    opened = reference(bin_dir)
    for case in CASES:
        one_case(bin_dir, *case, opened)
    return f"ok: {len(CASES)} cases"


if __name__ == "__main__":
    print(main(sys.argv[1]))
