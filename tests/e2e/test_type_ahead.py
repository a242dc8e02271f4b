"""Keys typed while FILE_ID.DIZ is written (nine empty lines: 2.25 seconds of
signals) never reach the archiver: a stand-in PKZIP that first reads
whatever its terminal has for it, then runs the real stand-in, reads
nothing, and the archive still gets the description (unzip). Keys typed
while a slow archiver runs were meant for it, and never reach the main
menu."""
import os
import time
import subprocess
import sys
import unittest
import zipfile

from harness import Tmux, dos_path, make_tempdir, open_editor, remove_tree, slow_archiver, write_config

BIN_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../build/bin"))


class TypeAhead(unittest.TestCase):
    def setUp(self):
        self.work = make_tempdir()
        self.archive = os.path.join(self.work, "A.ZIP")
        with zipfile.ZipFile(self.archive, "w") as z:
            z.writestr("PROGRAM.TXT", "program\r\n")

    def tearDown(self):
        remove_tree(self.work)

    def assert_default_description_published(self):
        inside = subprocess.run(["unzip", "-p", self.archive, "FILE_ID.DIZ"], check=True, capture_output=True).stdout
        self.assertEqual(inside, b"Compose your FILE_ID.DIZ text here.\r\n")

    def test_keys_typed_while_the_description_is_written_do_not_reach_the_archiver(self):
        work = self.work
        archiver = os.path.join(work, "BIN")
        os.mkdir(archiver)
        typed = os.path.join(work, "TYPED")
        with open(os.path.join(archiver, "pkzip"), "w") as f:
            f.write("#!/bin/sh\n"
                    "saved=$(stty -g)\n"
                    "stty -icanon -echo min 0 time 5\n"
                    f"cat > {typed}\n"
                    "stty \"$saved\"\n"
                    f"exec {os.path.join(BIN_DIR, 'pkzip')} \"$@\"\n")
        os.chmod(os.path.join(archiver, "pkzip"), 0o755)
        write_config(work, dos_path(work), dos_path(archiver))
        with Tmux([os.path.join(BIN_DIR, "quelt")], cwd=work) as t:
            t.wait_for("Main Menu")
            open_editor(t, "A.ZIP")
            t.send("F10")
            # Typed ahead while the nine empty lines sound.
            t.send("y", "e", "s", "Enter", pause=0.01)
            t.wait_for("Main Menu", timeout=60)
            t.send("e")
            self.assertEqual(t.wait_exit(), 0)
        with open(typed, "rb") as f:
            self.assertEqual(f.read(), b"")
        self.assert_default_description_published()

    def test_a_key_typed_while_a_slow_archiver_runs_does_not_reach_the_main_menu(self):
        work = self.work
        started = os.path.join(work, "STARTED")
        archiver = slow_archiver(os.path.join(work, "BIN"), BIN_DIR, seconds=2, started=started)
        write_config(work, dos_path(work), dos_path(archiver))
        with Tmux([os.path.join(BIN_DIR, "quelt")], cwd=work) as t:
            t.wait_for("Main Menu")
            open_editor(t, "A.ZIP")
            t.send("F10")
            deadline = time.time() + 60
            while not os.path.exists(started) and time.time() < deadline:
                time.sleep(0.05)
            self.assertTrue(os.path.exists(started))
            t.send("E")  # Exit's hotkey, had it reached the menu
            t.wait_for("Main Menu", timeout=60)
            time.sleep(1.0)
            self.assertFalse(os.path.exists(t.status_file), "QUELT ended")
            self.assertIn("Main Menu", t.screen())
            t.send("e")
            self.assertEqual(t.wait_exit(), 0)
        self.assert_default_description_published()


if __name__ == "__main__":
    unittest.main()
