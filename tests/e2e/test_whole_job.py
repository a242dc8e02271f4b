"""The whole job from the main menu: Start, choose an archive in a
subdirectory, type a description, F10. FILE_ID.DIZ in the starting directory
and inside the archive are equal, the archive's other entries and every byte
it had are unchanged, and the main menu is back. Then the same with
authenticity verification asked for (the stand-in says it can't be had and
adds the file all the same), and with no archiver at ArchiverPath (QUELT says
so, broken between words to the terminal's width, and waits for a key)."""
import os
import subprocess
import sys
import zipfile

from harness import (Tmux, dos_path, make_tempdir, pass_missing_archiver_line, remove_tree, type_over_first_line,
                     write_config)

GAME = bytes(range(256)) * 40


def lay_out(work, bin_dir, archiver_dir, verification):
    uploads = os.path.join(work, "UPLOADS")
    os.makedirs(uploads, exist_ok=True)
    archive = os.path.join(uploads, "NEWGAME.ZIP")
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("GAME.EXE", GAME)
        z.writestr("README.TXT", "Play it.\r\n")
    with zipfile.ZipFile(os.path.join(work, "OLD.ZIP"), "w") as z:
        z.writestr("OLD.TXT", "old\r\n")
    os.makedirs(archiver_dir, exist_ok=True)
    write_config(work, dos_path(work), dos_path(archiver_dir), verification)
    return archive


def choose_newgame_and_type(t, text, archiver_missing=False):
    t.wait_for("Start Program")
    t.send("Enter")
    if archiver_missing:
        pass_missing_archiver_line(t)
    t.wait_for("UPLOADS")
    # OLD.ZIP, .., UPLOADS: the subdirectory is the third entry.
    t.send("Down", "Down", "Enter")
    t.wait_for("NEWGAME.ZIP")
    # In a directory entered later: .., then NEWGAME.ZIP.
    t.send("Down", "Enter")
    t.wait_for("Enter the FILE_ID.DIZ Text for File")
    type_over_first_line(t, text)
    t.send("F10")


def run_job(bin_dir, verification):
    work = make_tempdir()
    try:
        archiver_dir = os.path.join(work, "BIN")
        archive = lay_out(work, bin_dir, archiver_dir, verification)
        os.symlink(os.path.join(os.path.abspath(bin_dir), "pkzip"), os.path.join(archiver_dir, "pkzip"))
        with open(archive, "rb") as f:
            before = f.read()
        text = "NEWGAME 1.0: a game for the whole board"
        with Tmux([os.path.join(bin_dir, "quelt")], cwd=work) as t:
            choose_newgame_and_type(t, text)
            t.wait_for("Start Program")
            assert "Press any key" not in t.screen(), t.screen()
            t.send("e")
            assert t.wait_exit() == 0

        with open(os.path.join(work, "FILE_ID.DIZ"), "rb") as f:
            diz = f.read()
        # The typed line replaced the default first line; nothing else was there.
        assert diz == text.encode("cp437") + b"\r\n", diz
        inside = subprocess.run(["unzip", "-p", archive, "FILE_ID.DIZ"], check=True, capture_output=True).stdout
        assert inside == diz, (inside, diz)
        cmp = subprocess.run(["cmp", "-", os.path.join(work, "FILE_ID.DIZ")], input=inside)
        assert cmp.returncode == 0
        game = subprocess.run(["unzip", "-p", archive, "GAME.EXE"], check=True, capture_output=True).stdout
        assert game == GAME
        subprocess.run(["unzip", "-tq", archive], check=True, capture_output=True)
        with open(archive, "rb") as f:
            after = f.read()
        assert after.startswith(before), "a byte of the old archive changed"
        names = sorted(zipfile.ZipFile(archive).namelist())
        assert names == ["FILE_ID.DIZ", "GAME.EXE", "README.TXT"], names
    finally:
        remove_tree(work)


def run_without_archiver(bin_dir):
    work = make_tempdir()
    try:
        archive = lay_out(work, bin_dir, os.path.join(work, "EMPTY"), "N")
        with open(archive, "rb") as f:
            before = f.read()
        with Tmux([os.path.join(bin_dir, "quelt")], cwd=work) as t:
            choose_newgame_and_type(t, "nothing to add it with", archiver_missing=True)
            screen = t.wait_for("key.")
            program = dos_path(os.path.join(work, "EMPTY")) + "\\PKZIP.EXE"
            # Wider than the terminal: broken between words into rows that
            # each fit, so the rows joined by blanks give the message back.
            message = "The archiver " + program + " could not be started: file not found. Press any key."
            assert len(message) > 80, message
            rows = [r.rstrip() for r in screen.split("\n")]
            first = next(i for i, r in enumerate(rows) if r.startswith("The archiver "))
            last = next(i for i, r in enumerate(rows) if r.endswith("Press any key.") or r.endswith("key."))
            assert " ".join(rows[first:last + 1]) == message, screen
            assert last > first, screen
            t.send("x")
            t.wait_for("Start Program")
            t.send("e")
            assert t.wait_exit() == 0
        with open(archive, "rb") as f:
            assert f.read() == before
        # The description was still written where Start began.
        assert os.path.exists(os.path.join(work, "FILE_ID.DIZ"))
    finally:
        remove_tree(work)


def run_with_archiver_nowhere(bin_dir):
    """ArchiverPath C:\\NOWHERE: the 88-character report breaks before "any"."""
    work = make_tempdir()
    try:
        lay_out(work, bin_dir, os.path.join(work, "EMPTY"), "N")
        write_config(work, dos_path(work), "C:\\NOWHERE")
        with Tmux([os.path.join(bin_dir, "quelt")], cwd=work) as t:
            choose_newgame_and_type(t, "no archiver there", archiver_missing=True)
            screen = t.wait_for("any key.")
            rows = [r.rstrip() for r in screen.split("\n")]
            first = rows.index("The archiver C:\\NOWHERE\\PKZIP.EXE could not be started: file not found. Press")
            assert rows[first + 1] == "any key.", screen
            t.send("x")
            t.wait_for("Start Program")
            t.send("e")
            assert t.wait_exit() == 0
    finally:
        remove_tree(work)


def main(bin_dir):
    run_job(bin_dir, "N")
    run_job(bin_dir, "Y")
    run_without_archiver(bin_dir)
    run_with_archiver_nowhere(bin_dir)
    return "ok"


if __name__ == "__main__":
    print(main(sys.argv[1]))
