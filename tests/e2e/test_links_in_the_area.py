"""Symbolic links in a files area, where uploaders write too. FILE_ID.DIZ
linked to a file with a secret line: nothing of it is shown or published,
the target keeps its bytes, and the save leaves a regular FILE_ID.DIZ.
QUELT.CFG linked to a shared file, the sysop's own: Configure and F10
update the shared file, and the link stays a link. Checked with unzip, cmp
and Python's zipfile."""
import os
import subprocess
import sys
import zipfile

from harness import Tmux, dos_path, lay_out_area, make_tempdir, remove_tree, write_config

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
QUELT = os.path.abspath(os.path.join(BIN, "quelt"))
SECRET = b"root:$6$a-secret-hash:19000:0:99999:7:::\r\nsecond secret line\r\n"
DEFAULT = "Compose your FILE_ID.DIZ text here."


def description_linked_to_a_secret():
    work = make_tempdir()
    try:
        area = os.path.join(work, "AREA")
        lay_out_area(work, area, BIN)
        secret = os.path.join(work, "SHADOW")
        with open(secret, "wb") as f:
            f.write(SECRET)
        os.chmod(secret, 0o400)
        os.symlink(secret, os.path.join(area, "FILE_ID.DIZ"))
        with Tmux([QUELT], cwd=area) as t:
            t.wait_for("Start Program")
            t.send("s")
            t.wait_for("Press ESC to Quit")
            t.wait_for("TEST.ZIP")
            t.send("Enter")
            screen = t.wait_for("Enter the FILE_ID.DIZ Text for File")
            screen = t.wait_for(DEFAULT)
            assert "secret" not in screen and "root:" not in screen, screen
            t.send("F10")
            t.wait_for("Start Program", timeout=60)
            t.send("e")
            assert t.wait_exit() == 0
        diz = os.path.join(area, "FILE_ID.DIZ")
        assert not os.path.islink(diz), "FILE_ID.DIZ is still a link"
        with open(diz, "rb") as f:
            assert f.read() == DEFAULT.encode() + b"\r\n"
        subprocess.run(["cmp", "-", secret], input=SECRET, check=True)
        assert os.stat(secret).st_mode & 0o777 == 0o400
        published = subprocess.run(["unzip", "-p", os.path.join(area, "TEST.ZIP"), "FILE_ID.DIZ"], check=True,
                                   capture_output=True).stdout
        assert published == DEFAULT.encode() + b"\r\n", published
        with zipfile.ZipFile(os.path.join(area, "TEST.ZIP")) as z:
            for name in z.namelist():
                assert b"secret" not in z.read(name), name
    finally:
        remove_tree(work)


def configuration_linked_to_a_shared_file():
    work = make_tempdir()
    try:
        area = os.path.join(work, "AREA")
        shared_dir = os.path.join(work, "SHARED")
        os.makedirs(area)
        os.makedirs(shared_dir)
        shared = write_config(shared_dir, dos_path(area), "C:\\", verification="N")
        link = os.path.join(area, "QUELT.CFG")
        os.symlink(os.path.join("..", "SHARED", "QUELT.CFG"), link)
        with Tmux([QUELT], cwd=area) as t:
            t.wait_for("Start Program")
            t.send("c")
            t.wait_for("Configuration Screen")
            t.wait_for("PKZip Path Name")
            t.send("Tab", "Tab", "Left", "y")
            t.wait_for("Y or N Y")
            t.send("F10")
            t.wait_for("Start Program")
            t.send("e")
            assert t.wait_exit() == 0
        assert os.path.islink(link), "the link was replaced"
        assert os.readlink(link) == os.path.join("..", "SHARED", "QUELT.CFG")
        expected = (dos_path(area) + "\r\nC:\\\r\nY\r\nN\r\n").encode()
        subprocess.run(["cmp", "-", shared], input=expected, check=True)
        assert sorted(os.listdir(shared_dir)) == ["QUELT.CFG"], os.listdir(shared_dir)
        assert sorted(os.listdir(area)) == ["QUELT.CFG"], os.listdir(area)
    finally:
        remove_tree(work)


if __name__ == "__main__":
    description_linked_to_a_secret()
    configuration_linked_to_a_shared_file()
    print("ok")
