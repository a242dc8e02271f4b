"""The terminal descriptions shipped with QUELT compile on a machine whose
terminfo has only what every Debian has: each entry is complete within the
file, so a use= may name only an entry defined there too. (tic falls back on
the system's database whatever the environment says, so only reading the
file shows that nothing outside it is needed.)"""
import os
import re
import shutil
import subprocess
import sys
import unittest

from harness import make_tempdir, remove_tree

SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
TERMINFO_SOURCE = os.path.join(SOURCE, "packaging", "terminfo", "quelt.ti")


def entries_and_uses(text):
    """The names each entry answers to, and every use= in the file."""
    names, uses = set(), []
    for line in text.splitlines():
        if not line or line.startswith("#"):
            continue
        if not line[0].isspace():
            header = line.rstrip(",").split("|")
            names.update(header[:-1] if len(header) > 1 else header)
        uses += re.findall(r"(?:^|[\s,])use=([^,\s]+)", line)
    return names, uses


class ShippedTerminfoTest(unittest.TestCase):
    def setUp(self):
        with open(TERMINFO_SOURCE) as f:
            self.text = f.read()

    def test_every_use_names_an_entry_of_the_file(self):
        names, uses = entries_and_uses(self.text)
        self.assertTrue(uses, "the file's own entries build on each other")
        self.assertEqual([u for u in uses if u not in names], [])

    def test_compiles_to_types_without_the_repeat_code(self):
        tic = shutil.which("tic")
        if not tic:
            self.skipTest("tic is not installed")
        work = make_tempdir()
        try:
            empty = os.path.join(work, "empty")
            out_dir = os.path.join(work, "out")
            os.mkdir(empty)
            os.mkdir(out_dir)
            env = dict(os.environ, TERMINFO=empty, TERMINFO_DIRS=empty, HOME=work)
            env.pop("TERMCAP", None)
            run = subprocess.run([tic, "-x", "-o", out_dir, TERMINFO_SOURCE], env=env, capture_output=True,
                                 text=True, timeout=60)
            self.assertEqual(run.returncode, 0, run.stderr)
            self.assertNotIn("resolve", run.stderr)
            for name in ("ansi-norep", "ansi-m-norep", "ansi-mono-norep", "ansi-bbs", "syncterm"):
                show = subprocess.run(["infocmp", "-x", "-A", out_dir, name], capture_output=True, text=True,
                                      env=env, timeout=60)
                self.assertEqual(show.returncode, 0, name + ": " + show.stderr)
                self.assertNotIn("rep=", show.stdout, name)
        finally:
            remove_tree(work)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
