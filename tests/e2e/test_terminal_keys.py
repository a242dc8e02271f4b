"""Keys as tmux really sends them, under each terminal type the console
knows, come out as the DOS key codes the screens read."""
import os
import sys
import time
import unittest

import harness

BIN_DIR = sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../build/bin")
TESTS = os.path.abspath(os.path.join(BIN_DIR, "quelt_console_tests"))

# tmux key names and the DOS codes they must give.
KEYS = [
    ("F1", 315), ("F5", 319), ("F10", 324), ("BTab", 271), ("M-d", 288),
    ("Home", 327), ("End", 335), ("PPage", 329), ("NPage", 337), ("IC", 338), ("DC", 339),
    ("Up", 328), ("Down", 336), ("Left", 331), ("Right", 333),
    ("C-PPage", 388), ("C-NPage", 374), ("C-F5", 354), ("M-F5", 364),
    ("BSpace", 8), ("Enter", 13), ("Tab", 9), ("a", 97), ("Z", 90),
]


class KeysThroughTmux(unittest.TestCase):
    def test_each_key_gives_its_dos_code(self):
        for term in ("xterm-256color", "tmux-256color", "screen-256color", "linux"):
            with self.subTest(term=term):
                work = harness.make_tempdir()
                out = os.path.join(work, "keys.txt")
                try:
                    command = [TESTS, "--gtest_also_run_disabled_tests", "--gtest_filter=TerminalKeyEcho.*"]
                    with harness.Tmux(command, cwd=work, env={"QUELT_KEY_ECHO_FILE": out}, term=term) as t:
                        t.wait_for("ready for keys")
                        for name, _ in KEYS:
                            t.send(name)
                        t.send_literal("é")
                        time.sleep(0.1)
                        # A lone ESC comes after the short wait; nothing follows it closely.
                        t.send("Escape")
                        time.sleep(0.2)
                        t.send("q")
                        t.wait_exit()
                    with open(out) as f:
                        got = [int(line) for line in f.read().split()]
                    want = [code for _, code in KEYS] + [130, 27, ord("q")]
                    self.assertEqual(got, want, term)
                finally:
                    harness.remove_tree(work)


if __name__ == "__main__":
    unittest.main()
