#!/usr/bin/env python3
"""The include checker finds each kind of include the views cannot stop, and
only those: run over a small tree that holds one of each beside allowed ones."""
import pathlib
import subprocess
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent


class CheckIncludesTest(unittest.TestCase):
    def test_names_each_offending_include_and_nothing_else(self):
        run = subprocess.run([sys.executable, str(HERE / "check_includes.py"), str(HERE / "violations")],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        found = sorted(line.split(":")[0] for line in run.stdout.splitlines())
        self.assertEqual(found, ["src/config/draws_with_curses.cpp", "src/toolkit/calls_host.cpp",
                                 "src/toolkit/reaches_up.cpp"])
        self.assertIn('"../ui/attributes.h"', run.stdout)

    def test_the_real_tree_is_clean(self):
        root = HERE.parent.parent
        run = subprocess.run([sys.executable, str(HERE / "check_includes.py"), str(root)],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout)


if __name__ == "__main__":
    unittest.main()
