"""A terminal QUELT cannot drive is refused at start, before anything is read
or written: one message on standard error naming the terminal type and what it
lacks, exit code 1, nothing on the screen, and the files area as it was
(FILE_ID.DIZ and QUELT.CFG compared with cmp, no file added)."""
import os
import subprocess
import sys
import unittest

from harness import Tmux, dos_path, make_tempdir, remove_tree

BIN_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../build/bin"))

CASES = [
    # terminal type, columns, rows, what the line says it lacks
    ("dumb", 80, 25, "it has no cursor addressing, so the screen cannot be drawn"),
    ("xterm-256color", 80, 24, "it has 80 columns by 24 rows, and QUELT needs at least 80 columns by 25 rows"),
    ("tmux-256color", 79, 30, "it has 79 columns by 30 rows, and QUELT needs at least 80 columns by 25 rows"),
]


class TerminalRefused(unittest.TestCase):
    def test_a_terminal_that_cannot_be_driven_is_refused_untouched(self):
        for term, width, height, lacks in CASES:
            with self.subTest(term=term, size=f"{width}x{height}"):
                work = make_tempdir()
                try:
                    files = {"FILE_ID.DIZ": b"Our own description\r\n",
                             "QUELT.CFG": f"{dos_path(work)}\r\n{dos_path(work)}\r\nN\r\nN\r\n".encode()}
                    for name, data in files.items():
                        with open(os.path.join(work, name), "wb") as f:
                            f.write(data)
                    originals = os.path.join(work + ".orig")
                    os.mkdir(originals)
                    for name, data in files.items():
                        with open(os.path.join(originals, name), "wb") as f:
                            f.write(data)
                    err = os.path.join(originals, "stderr")
                    with Tmux(["sh", "-c", f"{os.path.join(BIN_DIR, 'quelt')} 2> {err}"], cwd=work,
                              width=width, height=height, term=term) as t:
                        status = t.wait_exit()
                        screen = t.screen()
                    self.assertEqual(status, 1)
                    with open(err, "rb") as f:
                        said = f.read()
                    # One message, broken between words to lines of at most 80 columns.
                    self.assertEqual(said.replace(b"\n", b" ").rstrip(),
                                     f'quelt: terminal type "{term}" cannot be driven: {lacks}'.encode())
                    self.assertTrue(said.endswith(b"\n"))
                    self.assertTrue(all(len(line) <= 80 for line in said.split(b"\n")), said)
                    # Nothing was written to the terminal.
                    self.assertEqual(screen.strip(), "")
                    self.assertEqual(sorted(os.listdir(work)), sorted(files))
                    for name in files:
                        subprocess.run(["cmp", os.path.join(originals, name), os.path.join(work, name)], check=True)
                finally:
                    remove_tree(work)
                    remove_tree(work + ".orig")


if __name__ == "__main__":
    unittest.main()
