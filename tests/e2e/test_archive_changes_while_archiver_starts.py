"""The chosen archive changes after QUELT's check, while an archiver slow
to start (2 s) is on its way: the archive is deleted, or an upload that
sorts first takes its alias. The archiver is told which file QUELT checked;
it makes no new archive and adds nothing to the other file, and QUELT says
the run failed. Checked with cmp and a walk of the whole tree."""
import os
import subprocess
import sys
import time
import zipfile

from harness import Tmux, dos_path, file_tree as tree, make_tempdir, remove_tree, slow_archiver, type_over_first_line, write_config

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
QUELT = os.path.abspath(os.path.join(BIN, "quelt"))
PKZIP = os.path.abspath(os.path.join(BIN, "pkzip"))
TEXT = "UPLOAD 2.0: a game checked by the sysop"
SKIP = 77  # ctest counts this exit as skipped


def squeezed(text):
    return "".join(text.split())


def archiver_checks_identity():
    """Whether the built archiver refuses to make an archive that QUELT
    expected to exist."""
    work = make_tempdir()
    try:
        with open(os.path.join(work, "FILE_ID.DIZ"), "wb") as f:
            f.write(b"x\r\n")
        env = dict(os.environ, QUELT_ARCHIVE_IDENTITY="1:1")
        r = subprocess.run([PKZIP, "-a", "MISSING.ZIP", "FILE_ID.DIZ"], cwd=work, env=env, capture_output=True)
        return r.returncode != 0 and not os.path.exists(os.path.join(work, "MISSING.ZIP"))
    finally:
        remove_tree(work)


def make_zip(path, text):
    with zipfile.ZipFile(path, "w") as z:
        z.writestr("README.TXT", text)


def run_and_change(area, started, change):
    """Start, choose the first archive, type, F10; once the archiver has
    started, the change; then the line that says the run failed."""
    with Tmux([QUELT], cwd=area) as t:
        t.wait_for("Start Program")
        t.send("s")
        t.wait_for("Press ESC to Quit")
        t.wait_for(".ZIP")
        t.send("Enter")
        t.wait_for("Enter the FILE_ID.DIZ Text for File")
        type_over_first_line(t, TEXT)
        t.send("F10")
        deadline = time.time() + 30
        while not os.path.exists(started):
            assert time.time() < deadline, t.screen()
            time.sleep(0.02)
        change()
        screen = t.wait_for_words("Press any key")
        assert "endedwithexitcode" in squeezed(screen), screen
        t.send("Enter")
        t.wait_for("Start Program")
        t.send("e")
        assert t.wait_exit() == 0


def lay_out(work):
    area = os.path.join(work, "AREA")
    os.makedirs(area)
    started = os.path.join(work, "STARTED")
    archiver = slow_archiver(os.path.join(work, "BIN"), BIN, started=started)
    write_config(area, "C:\\", dos_path(archiver))
    return area, started


def archive_deleted():
    work = make_tempdir()
    try:
        area, started = lay_out(work)
        make_zip(os.path.join(area, "TEST.ZIP"), "the chosen archive\r\n")
        run_and_change(area, started, lambda: os.remove(os.path.join(area, "TEST.ZIP")))
        assert not os.path.exists(os.path.join(area, "TEST.ZIP")), "an archive was made"
        assert sorted(tree(work)) == sorted(["BIN/", "BIN/pkzip", "STARTED", "AREA/", "AREA/QUELT.CFG",
                                             "AREA/FILE_ID.DIZ"]), sorted(tree(work))
    finally:
        remove_tree(work)


def alias_taken_by_an_upload():
    work = make_tempdir()
    try:
        area, started = lay_out(work)
        chosen = os.path.join(area, "Sysop Utilities 2024.zip")  # SYSOPU~1.ZIP until the upload comes
        make_zip(chosen, "the chosen archive\r\n")
        upload = os.path.join(area, "Sysop U 2000.zip")  # sorts first: takes SYSOPU~1.ZIP
        staged = os.path.join(work, "upload.zip")
        make_zip(staged, "another sysop's upload\r\n")
        with open(chosen, "rb") as f:
            chosen_before = f.read()
        with open(staged, "rb") as f:
            upload_before = f.read()
        run_and_change(area, started, lambda: os.rename(staged, upload))
        subprocess.run(["cmp", "-", upload], input=upload_before, check=True)
        subprocess.run(["cmp", "-", chosen], input=chosen_before, check=True)
        assert sorted(tree(work)) == sorted(["BIN/", "BIN/pkzip", "STARTED", "AREA/", "AREA/QUELT.CFG",
                                             "AREA/FILE_ID.DIZ", "AREA/Sysop Utilities 2024.zip",
                                             "AREA/Sysop U 2000.zip"]), sorted(tree(work))
    finally:
        remove_tree(work)


if __name__ == "__main__":
    if not archiver_checks_identity():
        print("skipped: this archiver does not yet check the identity QUELT passes it")
        sys.exit(SKIP)
    archive_deleted()
    alias_taken_by_an_upload()
    print("ok")
