"""Start, choose an archive, type a description that wraps onto a second line
(with characters of the upper half of code page 437 typed as Unicode), F10:
FILE_ID.DIZ in the starting directory holds exactly the two lines as CP437
bytes with CR LF, and the archiver stand-in has added it to the archive."""
import os
import subprocess
import sys
import zipfile

from harness import Tmux, assert_description_saved, dos_path, make_tempdir, remove_tree, write_config

TYPED = "QUELT test \u2591\u2592\u2593\u2588 archive: a description typed in the editor"


def wrapped(text, width=45):
    """The lines typing gives: each time a line grows past the width it is cut
    after its last space within the width (the space stays on the line)."""
    lines = []
    line = ""
    for ch in text:
        line += ch
        if len(line) > width:
            cut = line.rfind(" ", 0, width)
            keep = cut + 1 if cut >= 0 else width
            lines.append(line[:keep])
            line = line[keep:]
    lines.append(line)
    return lines


def lay_out(work, bin_dir):
    """An archive TEST.ZIP in `work`, the stand-in archiver there answering for
    PKZIP.EXE, and a QUELT.CFG naming `work` for both directories."""
    with zipfile.ZipFile(os.path.join(work, "test.zip"), "w") as z:
        z.writestr("README.TXT", "hello\r\n")
    os.symlink(os.path.join(os.path.abspath(bin_dir), "pkzip"), os.path.join(work, "pkzip"))
    write_config(work, dos_path(work), dos_path(work))


def insert_into_ten_full_lines(bin_dir):
    """A FILE_ID.DIZ of ten lines of 45 w: Ins and one typed letter push one w
    from each line in front of the next, and only the last w of line 10 is
    lost. The file and the archive's copy hold the 450 characters."""
    work = make_tempdir()
    try:
        lay_out(work, bin_dir)
        with open(os.path.join(work, "FILE_ID.DIZ"), "wb") as f:
            f.write((b"w" * 45 + b"\r\n") * 10)
        with Tmux([os.path.join(bin_dir, "quelt")], cwd=work) as t:
            t.wait_for("Start Program")
            t.send("Enter")
            t.wait_for("TEST.ZIP")
            t.send("Enter")
            t.wait_for("Enter the FILE_ID.DIZ Text for File")
            t.send("IC")
            t.send_literal("q")
            t.wait_for("q" + "w" * 44)
            rows = t.screen().split("\n")
            # Lines 1 to 9 on rows 9 to 17, columns 19 to 63.
            shown = [rows[r][18:63] for r in range(8, 17)]
            assert shown == ["q" + "w" * 44] + ["w" * 45] * 8, shown
            assert t.cursor() == (20, 9), t.cursor()
            t.send("F10")
            t.wait_for("Start Program", timeout=20)
        want_bytes = b"q" + b"w" * 44 + b"\r\n" + (b"w" * 45 + b"\r\n") * 9
        assert_description_saved(work, os.path.join(work, "test.zip"), want_bytes)
    finally:
        remove_tree(work)


def main(bin_dir):
    insert_into_ten_full_lines(bin_dir)
    work = make_tempdir()
    try:
        lay_out(work, bin_dir)

        with Tmux([os.path.join(bin_dir, "quelt")], cwd=work) as t:
            t.wait_for("Start Program")
            t.send("Enter")  # Start is the highlighted row
            t.wait_for("TEST.ZIP")
            t.send("Enter")  # the archive is the highlighted entry
            screen = t.wait_for("Enter the FILE_ID.DIZ Text for File")
            assert "Compose your FILE_ID.DIZ text here." in screen, screen
            t.send_literal(TYPED)
            expected = wrapped(TYPED)
            assert len(expected) == 2, expected
            screen = t.wait_for(expected[1])
            rows = screen.split("\n")
            assert rows[8][18:63] == expected[0].ljust(45), rows[8]
            assert rows[9][18:63] == expected[1].ljust(45), rows[9]
            t.send("F10")
            t.wait_for("Start Program", timeout=20)

        with open(os.path.join(work, "FILE_ID.DIZ"), "rb") as f:
            written = f.read()
        want = b"".join(line.encode("cp437") + b"\r\n" for line in expected)
        assert written == want, (written, want)
        assert b"\xb0\xb1\xb2\xdb" in written
        zip_path = os.path.join(work, "test.zip")
        in_zip = subprocess.run(["unzip", "-p", zip_path, "FILE_ID.DIZ"], check=True, capture_output=True).stdout
        assert in_zip == want, (in_zip, want)
        listing = subprocess.run(["unzip", "-l", zip_path], check=True, capture_output=True, text=True).stdout
        assert "README.TXT" in listing, listing
        return "ok"
    finally:
        remove_tree(work)


if __name__ == "__main__":
    print(main(sys.argv[1]))
