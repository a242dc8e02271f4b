"""The command-line conventions of both programs: --help and --version (-h
and -V for QUELT) on standard output with exit code 0, a wrong argument
refused on standard error with exit code 2 and named, and the terminal left
alone; `quelt DIRECTORY` starts in that files area. Each run gets a pseudo-terminal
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

from harness import Tmux, dos_path, link_archiver, make_tempdir, remove_tree, write_config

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
    (QUELT, ["-h"], 0, "stdout", b"Usage: quelt"),
    (QUELT, ["--version"], 0, "stdout", b"QUELT 1.02"),
    (QUELT, ["-V"], 0, "stdout", b"QUELT 1.02"),
    (QUELT, ["--bogus"], 2, "stderr", b"Usage: quelt"),
    (QUELT, ["--help", "--version"], 2, "stderr", b"Usage: quelt"),
    (QUELT, ["C:\\FILES"], 2, "stderr", b'cannot enter the files area "C:\\FILES"'),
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


class HelpConfigInUseTest(unittest.TestCase):
    """--help names the QUELT.CFG a Start in the current directory would use:
    the files area's own, else the first one along PATH, else none."""

    def test_the_file_in_use_and_where_it_was_found(self):
        work = make_tempdir()
        try:
            area = os.path.join(work, "AREA")
            on_path = os.path.join(work, "BIN")
            os.mkdir(area)
            os.mkdir(on_path)
            env = dict(os.environ, PATH=on_path + ":/usr/bin:/bin")
            cases = [
                ([], "None is found here: Start shows the configuration screen first.\n"),
                ([on_path], "In use here: the one found along PATH,\n  " + dos_path(on_path) + "\\QUELT.CFG\n"),
                ([on_path, area], "In use here: the one in the files area,\n  " + dos_path(area) + "\\QUELT.CFG\n"),
            ]
            for saved_in, said in cases:
                with self.subTest(saved_in=saved_in):
                    for d in saved_in:
                        write_config(d, "C:\\", "C:\\")
                    out = subprocess.run([QUELT, "--help"], cwd=area, env=env, capture_output=True,
                                         check=True).stdout.decode()
                    self.assertIn("on PATH.\n" + said, out)
        finally:
            remove_tree(work)


# Arguments QUELT refuses, and the first line of standard error, which names
# the argument that is wrong. A file, a missing directory and a name after
# "--" are directories that can't be entered.
REFUSALS = [
    (["--help", "extra"], 'quelt: unexpected argument "extra"'),
    (["extra", "--help"], 'quelt: unexpected argument "--help"'),
    (["-V", "-h"], 'quelt: unexpected argument "-h"'),
    (["/", "/tmp"], 'quelt: unexpected argument "/tmp"'),
    (["--bogus"], 'quelt: unknown option "--bogus"'),
    (["-x", "--help"], 'quelt: unknown option "-x"'),
    (["--help", "-x"], 'quelt: unknown option "-x"'),
    (["--help=yes"], 'quelt: unknown option "--help=yes"'),
    (["/no/such/area"], 'quelt: cannot enter the files area "/no/such/area": no such directory'),
    ([QUELT], f'quelt: cannot enter the files area "{QUELT}": no such directory'),
    (["--", "-h"], 'quelt: cannot enter the files area "-h": no such directory'),
    ([""], 'quelt: cannot enter the files area "": no such directory'),
]


class RefusalMessageTest(unittest.TestCase):
    def test_the_wrong_argument_is_named(self):
        for args, first_line in REFUSALS:
            with self.subTest(args=args):
                got, out, err, on_terminal, modes_changed = run_beside_a_terminal([QUELT, *args], False)
                self.assertEqual((got, out), (2, b""), err)
                self.assertEqual(err.decode().split("\n")[0], first_line)
                self.assertEqual(on_terminal, b"")
                self.assertFalse(modes_changed)

    @unittest.skipIf(os.geteuid() == 0, "root may enter any directory")
    def test_a_directory_without_the_right_to_enter(self):
        work = make_tempdir()
        try:
            shut = os.path.join(work, "SHUT")
            os.mkdir(shut, 0o600)
            got, out, err, _, _ = run_beside_a_terminal([QUELT, shut], False)
            self.assertEqual((got, out), (2, b""))
            self.assertEqual(err.decode(), f'quelt: cannot enter the files area "{shut}": access denied\n')
        finally:
            os.chmod(os.path.join(work, "SHUT"), 0o700)
            remove_tree(work)


class StartInADirectoryTest(unittest.TestCase):
    """`quelt DIRECTORY` from elsewhere: the chooser lists that directory,
    QUELT.CFG is found there, and FILE_ID.DIZ is written there."""

    def test_works_in_the_directory_given(self):
        work = make_tempdir()
        try:
            area = os.path.join(work, "AREA")
            os.mkdir(area)
            with open(os.path.join(area, "ONLY.ZIP"), "wb") as f:
                f.write(b"PK\x05\x06" + bytes(18))
            write_config(area, dos_path(area), link_archiver(os.path.join(area, "BIN"), BIN_DIR))
            with Tmux([QUELT, "AREA"], cwd=work) as t:
                t.wait_for("Start Program")
                t.send("s")
                screen = t.wait_for("ONLY.ZIP")
                self.assertIn(dos_path(area) + "\\*.ZIP", screen)
                t.send("Escape")
                t.wait_for("Start Program")
                t.send("e")
                self.assertEqual(t.wait_exit(), 0)
            self.assertTrue(os.path.exists(os.path.join(area, "FILE_ID.DIZ")))
            self.assertEqual(sorted(os.listdir(work)), ["AREA"])
        finally:
            remove_tree(work)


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
