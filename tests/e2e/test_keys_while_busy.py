"""Keys typed while QUELT is busy (the chooser's title sliding in, the signals
for the empty lines of FILE_ID.DIZ) keep the time they were typed at: ESC and
a key 400 ms later are ESC and that key, never Alt and the key."""
import os
import sys
import time
import unittest

from harness import Tmux, link_archiver, make_tempdir, remove_tree, write_config

BIN_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../build/bin"))
QUELT = os.path.join(BIN_DIR, "quelt")


class KeysWhileBusy(unittest.TestCase):
    def setUp(self):
        self.work = make_tempdir()
        self.config = write_config(self.work, "C:\\", link_archiver(os.path.join(self.work, "BIN"), BIN_DIR))
        with open(self.config, "rb") as f:
            self.config_bytes = f.read()

    def tearDown(self):
        remove_tree(self.work)

    def test_keys_typed_while_the_chooser_title_slides_in(self):
        with Tmux([QUELT], cwd=self.work) as t:
            t.wait_for("Start Program")
            t.send("s")
            t.wait_for("Choose The")  # the title has begun to slide in (3.5 s)
            # ESC leaves the chooser, C opens the configuration screen, ESC
            # leaves it without saving, D does nothing at the main menu.
            t.send("Escape", "c", "Escape", "d", pause=0.4)
            t.wait_for("Start Program", timeout=30)
            time.sleep(1.0)  # the configuration screen, had it stayed, would show by now
            screen = t.screen()
            self.assertIn("Start Program", screen)
            self.assertNotIn("QUELT Path Name", screen)
            t.send("e")
            self.assertEqual(t.wait_exit(), 0)
        with open(self.config, "rb") as f:
            self.assertEqual(f.read(), self.config_bytes)

    def test_keys_typed_while_the_empty_lines_sound(self):
        with Tmux([QUELT], cwd=self.work) as t:
            t.wait_for("Start Program")
            t.send("s")
            t.wait_for("FILE_ID.DIZ Description File")
            t.wait_for("Press ESC to Quit")
            # The chooser is left; FILE_ID.DIZ is written with nine empty
            # lines, a two-tone signal each (2.25 s), while ESC and C are typed.
            t.send("Escape", pause=0.3)
            t.send("Escape", "c", pause=0.4)
            t.wait_for("QUELT Path Name", timeout=30)
            t.send("Escape")
            t.wait_for("Start Program")
            t.send("e")
            self.assertEqual(t.wait_exit(), 0)


if __name__ == "__main__":
    unittest.main()
