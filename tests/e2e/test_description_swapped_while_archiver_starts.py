"""FILE_ID.DIZ changes after QUELT's save, while an archiver slow to start
(2 s) is on its way: an uploader renames a link to a file only this user
may read over it, or a file of their own. The archiver is told which file
QUELT saved; it adds neither, the archive stays byte for byte as it was,
and QUELT says the run failed. Checked with unzip and cmp."""
import os
import subprocess

from harness import make_tempdir, remove_tree
from test_archive_changes_while_archiver_starts import lay_out, make_zip, run_and_change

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
        area, started = lay_out(work)
        archive = os.path.join(area, "TEST.ZIP")
        make_zip(archive, "the chosen archive\r\n")
        with open(archive, "rb") as f:
            before = f.read()
        run_and_change(area, started, lambda: swap(work, area))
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
