#!/usr/bin/env python3
"""The include checker finds each kind of include the views cannot stop, and
only those: run over a small tree that holds one of each beside allowed ones."""
import pathlib
import subprocess
import sys
import unittest

HERE = pathlib.Path(__file__).resolve().parent

# Each offending file of the tree, with the words that say why it is refused.
REFUSED = {
    "src/config/draws_with_curses.cpp": "a host header this layer may not use",
    "src/describe/names_controls.cpp": "a host header this layer may not use",
    "src/help/quoted_host_header.cpp": "a quoted include names one of our headers",
    "src/platform/console/draws_with_cursesw.cpp": "a host header this layer may not use",
    "src/toolkit/calls_host.cpp": "a host header this layer may not use",
    "src/toolkit/catches_signals.cpp": "a host header this layer may not use",
    "src/toolkit/dot_dot_in_angles.cpp": "a relative include",
    "src/toolkit/include_if_seen.h": "__has_include",
    "src/toolkit/include_through_macro.cpp": "an include through a macro",
    "src/toolkit/reaches_up.cpp": "a relative include",
    "src/toolkit/reaches_up.inc": "a relative include",
    "src/ui/draws_with_cursesw.cpp": "a host header this layer may not use",
}


class CheckIncludesTest(unittest.TestCase):
    def test_names_each_offending_include_and_nothing_else(self):
        run = subprocess.run([sys.executable, str(HERE / "check_includes.py"), str(HERE / "violations")],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 1, run.stdout + run.stderr)
        found = {}
        for line in run.stdout.splitlines():
            found.setdefault(line.split(":")[0], []).append(line)
        self.assertEqual(sorted(found), sorted(REFUSED), run.stdout)
        for path, reason in REFUSED.items():
            with self.subTest(path=path):
                self.assertEqual(len(found[path]), 1, found[path])
                self.assertIn(reason, found[path][0])

    def test_the_real_tree_is_clean(self):
        root = HERE.parent.parent
        run = subprocess.run([sys.executable, str(HERE / "check_includes.py"), str(root)],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stdout)


if __name__ == "__main__":
    unittest.main()
