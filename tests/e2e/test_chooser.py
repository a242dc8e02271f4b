"""Start from the main menu in a directory of ZIP files and subdirectories:
browse into a subdirectory and back, leave the chooser with ESC, and find the
main menu again with FILE_ID.DIZ written in the directory the program was
started in."""
import os
import re
import sys
import zipfile

from harness import Tmux, link_archiver, make_tempdir, remove_tree, write_config

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
QUELT = os.path.abspath(os.path.join(BIN, "quelt"))


def make_zip(path):
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("README.TXT", "hello\r\n")


def entries(lines):
    """The first column of the list window, rows 10 to 16, without padding."""
    return [lines[r][15:30].rstrip() for r in range(9, 16)]


def highlighted(t, row, name):
    """True when `name` stands on screen row `row` on the highlight's red background."""
    line = t.screen(colours=True).split("\n")[row - 1]
    return re.search(r"\x1b\[(?:[0-9;]*;)?41m(?:\x1b\[[0-9;]*m)*" + re.escape(name), line) is not None


def title(lines):
    return lines[8][19:60].strip("\u2500")


def main():
    work = make_tempdir()
    try:
        area = os.path.join(work, "files")
        os.makedirs(os.path.join(area, "docs"))
        os.makedirs(os.path.join(area, "src"))
        for name in ("a.zip", "m.zip", "z.zip", os.path.join("src", "new.zip")):
            make_zip(os.path.join(area, name))
        with open(os.path.join(area, "notes.txt"), "w") as f:
            f.write("not a zip\n")
        # A configuration in the starting directory that names an archiver,
        # so Start goes straight to the chooser.
        write_config(area, "C:\\", link_archiver(os.path.join(work, "BIN"), BIN))

        with Tmux([QUELT], cwd=area) as t:
            t.wait_for("Start Program")
            t.send("s")
            screen = t.wait_for("Press ESC to Quit")
            screen = t.wait_for("Z.ZIP")
            lines = t.lines()
            assert "Choose The ZIP File in Which To Insert Your" in lines[3], screen
            assert "FILE_ID.DIZ Description File" in lines[4], screen
            assert title(lines).endswith("\\FILES\\*.ZIP"), title(lines)
            assert entries(lines) == ["Z.ZIP", "M.ZIP", "A.ZIP", "..", "SRC", "DOCS", ""], entries(lines)
            assert highlighted(t, 10, "Z.ZIP"), t.screen(colours=True)
            assert not highlighted(t, 11, "M.ZIP")
            start_title = title(lines)

            # SRC is fifth: four steps down, then Enter.
            t.send("Down", "Down", "Down", "Down", "Enter")
            t.wait_for("SRC\\*.ZIP")
            lines = t.lines()
            assert title(lines) == start_title.replace("\\*.ZIP", "\\SRC\\*.ZIP"), title(lines)
            assert entries(lines)[:2] == ["..", "NEW.ZIP"], entries(lines)
            assert highlighted(t, 10, "..")

            # ".." is highlighted first; Enter goes back up, listed unsorted now.
            t.send("Enter")
            t.wait_for(start_title)
            lines = t.lines()
            assert entries(lines) == ["..", "DOCS", "SRC", "A.ZIP", "M.ZIP", "Z.ZIP", ""], entries(lines)

            t.send("Escape")
            t.wait_for("Start Program")
            # The description went to the starting directory, nowhere else.
            with open(os.path.join(area, "FILE_ID.DIZ"), "rb") as f:
                assert f.read() == b"Compose your FILE_ID.DIZ text here.\r\n"
            assert not os.path.exists(os.path.join(area, "src", "FILE_ID.DIZ"))
            t.send("e")
            assert t.wait_exit() == 0
        # Every archive as it was.
        for name in ("a.zip", "m.zip", "z.zip"):
            with zipfile.ZipFile(os.path.join(area, name)) as z:
                assert z.namelist() == ["README.TXT"], name
    finally:
        remove_tree(work)
    print("ok")


if __name__ == "__main__":
    main()
