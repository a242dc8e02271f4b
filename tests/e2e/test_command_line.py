"""The command-line conventions of both programs: --help and --version on
standard output with exit code 0, a wrong argument refused on standard error
with exit code 2, and the terminal left alone. Each run gets a pseudo-terminal
as its controlling terminal and standard input; not one byte may reach it, and
its modes must stay as they were."""
import fcntl
import os
import pty
import select
import subprocess
import sys
import termios
import unittest

BIN_DIR = os.path.realpath(sys.argv[1])
QUELT = os.path.join(BIN_DIR, "quelt")
PKZIP = os.path.join(BIN_DIR, "pkzip")


def run_beside_a_terminal(args, streams_on_terminal):
    """Runs args with a fresh pty as controlling terminal and standard input.
    Standard output and error go to pipes, or with streams_on_terminal to the
    pty as well, as in a shell. Returns (code, stdout, stderr, bytes that
    reached the pty, whether the pty's modes changed)."""
    master, slave = os.openpty()
    try:
        before = termios.tcgetattr(slave)

        def take_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8")
        out = slave if streams_on_terminal else subprocess.PIPE
        p = subprocess.run(args, stdin=slave, stdout=out, stderr=out, env=env, preexec_fn=take_terminal,
                           timeout=30)
        written = b""
        while select.select([master], [], [], 0.1)[0]:
            try:
                chunk = os.read(master, 4096)
            except OSError:
                break
            if not chunk:
                break
            written += chunk
        changed = termios.tcgetattr(slave) != before
        return p.returncode, p.stdout or b"", p.stderr or b"", written, changed
    finally:
        os.close(master)
        os.close(slave)


# program, arguments, expected exit code, the stream that carries the text,
# and a piece of text it must hold.
CASES = [
    (QUELT, ["--help"], 0, "stdout", b"Usage: quelt"),
    (QUELT, ["--version"], 0, "stdout", b"QUELT 1.02"),
    (QUELT, ["--bogus"], 2, "stderr", b"Usage: quelt"),
    (QUELT, ["--help", "--version"], 2, "stderr", b"Usage: quelt"),
    (QUELT, ["C:\\FILES"], 2, "stderr", b"QUELT takes no arguments"),
    (PKZIP, ["--help"], 0, "stdout", b"Usage: pkzip"),
    (PKZIP, ["--version"], 0, "stdout", b"1.02"),
    (PKZIP, ["-x", "a.zip", "b"], 2, "stderr", b"Usage: pkzip"),
    (PKZIP, [], 2, "stderr", b"Usage: pkzip"),
]


class CommandLineTest(unittest.TestCase):
    def test_stream_exit_code_and_an_untouched_terminal(self):
        for program, args, code, stream, text in CASES:
            with self.subTest(program=os.path.basename(program), args=args):
                got, out, err, on_terminal, modes_changed = run_beside_a_terminal([program, *args], False)
                self.assertEqual(got, code, (out, err))
                carrier, other = (out, err) if stream == "stdout" else (err, out)
                self.assertIn(text, carrier)
                self.assertEqual(other, b"")
                self.assertNotIn(b"\x1b", out + err)
                self.assertEqual(on_terminal, b"")
                self.assertFalse(modes_changed)
                # In a shell, where everything is the terminal: the text and
                # not one control sequence (no alternate screen, no modes).
                got, _, _, on_terminal, modes_changed = run_beside_a_terminal([program, *args], True)
                self.assertEqual(got, code)
                self.assertIn(text, on_terminal)
                self.assertNotIn(b"\x1b", on_terminal)
                self.assertFalse(modes_changed)

    def test_help_names_the_archivers_directory_in_dos_form(self):
        # In a build tree the archiver lies beside quelt in bin/.
        out = subprocess.run([QUELT, "--help"], capture_output=True, check=True).stdout.decode()
        expected = "C:\\" + "\\".join(p.upper() for p in BIN_DIR.split("/") if p)
        if all(len(p) <= 8 and " " not in p for p in BIN_DIR.split("/")):
            self.assertIn("\n  " + expected + "\n", out)
        self.assertIn("ArchiverPath", out)


class PkzipStreamsTest(unittest.TestCase):
    def setUp(self):
        self.work = subprocess.run(["mktemp", "-d"], capture_output=True, text=True, check=True).stdout.strip()
        with open(os.path.join(self.work, "FILE_ID.DIZ"), "wb") as f:
            f.write(b"A description\r\n")

    def tearDown(self):
        subprocess.run(["rm", "-rf", self.work], check=True)

    def pkzip(self, *args):
        return subprocess.run([PKZIP, *args], cwd=self.work, capture_output=True)

    def test_quiet_prints_nothing_on_success_and_errors_go_to_stderr(self):
        archive = os.path.join(self.work, "NEW.ZIP")
        loud = self.pkzip("-a", archive, "FILE_ID.DIZ")
        self.assertEqual((loud.returncode, loud.stderr), (0, b""))
        self.assertIn(b"FILE_ID.DIZ", loud.stdout)
        quiet = self.pkzip("-q", "-a", archive, "FILE_ID.DIZ")
        self.assertEqual((quiet.returncode, quiet.stdout, quiet.stderr), (0, b"", b""))
        listing = subprocess.run(["unzip", "-Z1", archive], capture_output=True, check=True).stdout
        self.assertEqual(listing, b"FILE_ID.DIZ\n")
        # Not a ZIP: refused, untouched, the reason on standard error even with -q.
        junk = os.path.join(self.work, "JUNK.ZIP")
        with open(junk, "wb") as f:
            f.write(b"not an archive at all" * 10)
        failed = self.pkzip("-q", "-a", junk, "FILE_ID.DIZ")
        self.assertEqual(failed.returncode, 1)
        self.assertEqual(failed.stdout, b"")
        self.assertIn(b"JUNK.ZIP", failed.stderr)
        with open(junk, "rb") as f:
            self.assertEqual(f.read(), b"not an archive at all" * 10)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
