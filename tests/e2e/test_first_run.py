"""A new user's first run: Start in an empty directory finds no QUELT.CFG and
shows the configuration form; the user enters the directory of QUELT.EXE (on
PATH), the archiver's directory and the two answers, saves with F10, and the
archive chooser follows. The next Start finds the saved file along PATH and
goes straight to the chooser."""
import os
import subprocess
import sys

from harness import Tmux, dos_path, make_tempdir, remove_tree

def main(bin_dir):
    quelt = os.path.abspath(os.path.join(bin_dir, "quelt"))
    root = make_tempdir()
    try:
        program_dir = os.path.join(root, "bin")
        work_dir = os.path.join(root, "work")
        os.mkdir(program_dir)
        os.mkdir(work_dir)
        program_dos = dos_path(program_dir)
        env = {"PATH": program_dir + ":/usr/bin:/bin"}
        with Tmux([quelt], cwd=work_dir, env=env) as t:
            t.wait_for("Main Menu")
            t.send("s")
            screen = t.wait_for("Configuration Screen")
            rows = screen.split("\n")
            assert rows[4][18:33] == "QUELT Path Name", rows[4]
            assert rows[4][34:54] == "\u00b7" * 20, rows[4]
            assert rows[12][23:58] == "Enter QUELT.EXE Path, 255 chars Max", rows[12]
            assert t.cursor() == (35, 5), t.cursor()

            t.send_literal(program_dos)
            t.send("Tab")
            t.send_literal(program_dos)
            t.send("Tab", "y", "Tab", "n")
            rows = t.screen().split("\n")
            assert rows[8][34] == "Y" and rows[10][34] == "N", (rows[8], rows[10])
            assert rows[12][23:57].rstrip() == "Add a Default Zip Comment?", rows[12]
            t.send("F10")
            # The directory typed for the archiver holds none: Start says so
            # before the chooser, naming the QUELT.CFG just saved on PATH.
            screen = t.wait_for("mend it in Configure", timeout=15)
            assert "\\PKZIP.EXE is missing (" in screen and "on PATH)" in screen, screen
            t.send("x")
            t.wait_for("Press ESC to Quit", timeout=15)

            expected = os.path.join(root, "expected.cfg")
            with open(expected, "wb") as f:
                f.write((program_dos + "\r\n" + program_dos + "\r\nY\r\nN\r\n").encode("ascii"))
            saved = os.path.join(program_dir, "QUELT.CFG")
            subprocess.run(["cmp", expected, saved], check=True)
            assert not os.path.exists(os.path.join(work_dir, "QUELT.CFG"))

            t.send("Escape")
            t.wait_for("Main Menu", timeout=15)
            # The next Start finds C:\...\BIN\QUELT.CFG along PATH: no form.
            t.send("s")
            t.wait_for("mend it in Configure", timeout=15)
            t.send("x")
            screen = t.wait_for("Press ESC to Quit", timeout=15)
            assert "Configuration Screen" not in screen, screen
            t.send("Escape")
            t.wait_for("Main Menu", timeout=15)
            t.send("e")
            assert t.wait_exit(timeout=20) == 0
        subprocess.run(["cmp", expected, saved], check=True)
    finally:
        remove_tree(root)
    print("ok")


if __name__ == "__main__":
    main(sys.argv[1])
