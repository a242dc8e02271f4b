"""FILE_ID.DIZ changes after QUELT's save, while an archiver slow to start
(2 s) is on its way: an uploader renames a link to a file only this user
may read over it, or a file of their own. The archiver is told which file
QUELT saved; it adds neither, the archive stays byte for byte as it was,
and QUELT says the run failed. Checked with unzip and cmp."""
import os
import subprocess
import sys
import time
import zipfile

from harness import Tmux, dos_path, make_tempdir, remove_tree, slow_archiver, type_over_first_line, write_config
from test_archive_changes_while_archiver_starts import squeezed

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
QUELT = os.path.abspath(os.path.join(BIN, "quelt"))
TEXT = "UPLOAD 2.0: the sysop's own words"
SECRET = b"root:$6$a-secret-hash:19000:0:99999:7:::\r\n"
UPLOADERS = b"the uploader's own advertisement\r\n"


def swap_for_a_link(work, area):
    secret = os.path.join(work, "SHADOW")
    with open(secret, "wb") as f:
        f.write(SECRET)
    os.chmod(secret, 0o400)
    staged = os.path.join(area, "staged-link")
    os.symlink(secret, staged)
    os.rename(staged, os.path.join(area, "FILE_ID.DIZ"))


def swap_for_another_file(work, area):
    staged = os.path.join(area, "staged.txt")
    with open(staged, "wb") as f:
        f.write(UPLOADERS)
    os.rename(staged, os.path.join(area, "FILE_ID.DIZ"))


def swapped(swap):
    work = make_tempdir()
    try:
        area = os.path.join(work, "AREA")
        os.makedirs(area)
        started = os.path.join(work, "STARTED")
        archiver = slow_archiver(os.path.join(work, "BIN"), BIN, started=started)
        write_config(area, "C:\\", dos_path(archiver))
        archive = os.path.join(area, "TEST.ZIP")
        with zipfile.ZipFile(archive, "w") as z:
            z.writestr("README.TXT", "the chosen archive\r\n")
        with open(archive, "rb") as f:
            before = f.read()
        with Tmux([QUELT], cwd=area) as t:
            t.wait_for("Start Program")
            t.send("s")
            t.wait_for("TEST.ZIP")
            t.send("Enter")
            t.wait_for("Enter the FILE_ID.DIZ Text for File")
            type_over_first_line(t, TEXT)
            t.send("F10")
            deadline = time.time() + 30
            while not os.path.exists(started):
                assert time.time() < deadline, t.screen()
                time.sleep(0.02)
            swap(work, area)
            screen = t.wait_for_words("Press any key")
            assert "endedwithexitcode1" in squeezed(screen), screen
            t.send("Enter")
            t.wait_for("Start Program")
            t.send("e")
            assert t.wait_exit() == 0
        subprocess.run(["cmp", "-", archive], input=before, check=True)
        listed = subprocess.run(["unzip", "-Z1", archive], check=True, capture_output=True).stdout
        assert listed == b"README.TXT\n", listed
        published = subprocess.run(["unzip", "-p", archive], check=True, capture_output=True).stdout
        assert b"secret" not in published and b"uploader" not in published, published
    finally:
        remove_tree(work)


if __name__ == "__main__":
    swapped(swap_for_a_link)
    swapped(swap_for_another_file)
    print("ok")
