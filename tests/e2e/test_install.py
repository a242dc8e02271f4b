"""QUELT installed as a Linux program: `make install DESTDIR=... PREFIX=/usr`
puts each file where the manual page says, the installed programs run, the
manual pages render without a warning, and `make uninstall` takes exactly
that back. The Debian package holds the same files, its programs run from an
extracted tree, lintian finds no error in it, and its programs are built
hardened. `make run` builds only the
two programs. Everything is checked with tools of the host (dpkg-deb, man,
groff, unzip, lintian)."""
import gzip
import os
import re
import shutil
import subprocess
import sys
import unittest

from harness import make_tempdir, remove_tree

BIN_DIR = os.path.realpath(sys.argv[1])
BUILD = os.path.dirname(BIN_DIR)
SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))

# Where the manual page's FILES section and the package put everything.
INSTALLED = {
    "usr/bin/quelt",
    "usr/lib/quelt/pkzip",
    "usr/share/man/man1/quelt.1.gz",
    "usr/share/man/man1/quelt-pkzip.1.gz",
    "usr/share/doc/quelt/README.md",
    "usr/share/doc/quelt/copyright",
    "usr/share/doc/quelt/changelog.gz",
    "usr/share/quelt/terminfo/a/ansi-bbs",
    "usr/share/quelt/terminfo/a/ansi-norep",
    "usr/share/quelt/terminfo/a/ansi-m-norep",
    "usr/share/quelt/terminfo/a/ansi-mono-norep",
    "usr/share/quelt/terminfo/s/syncterm",
}


def make(*args):
    return subprocess.run(["make", "-s", "-C", SOURCE, f"BUILD={BUILD}", "JOBS=2", *args],
                          capture_output=True, text=True)


def files_under(root):
    found = set()
    for d, _, names in os.walk(root):
        found |= {os.path.relpath(os.path.join(d, n), root) for n in names}
    return found


def dos_form(host_dir):
    """A host directory of 8.3-clean names in DOS form."""
    return "C:\\" + "\\".join(p.upper() for p in host_dir.split("/") if p)


class InstalledTree:
    """Checks shared by an installed tree and an extracted package."""

    def check_programs_run(self, root):
        quelt = os.path.join(root, "usr/bin/quelt")
        out = subprocess.run([quelt, "--version"], capture_output=True, text=True)
        self.assertEqual((out.returncode, out.stdout, out.stderr), (0, "QUELT 1.02\n", ""))
        helptext = subprocess.run([quelt, "--help"], capture_output=True, text=True, check=True).stdout
        # The archiver's directory as QUELT.CFG must name it.
        self.assertIn("\n  " + dos_form(os.path.join(root, "usr/lib/quelt")) + "\n", helptext)
        pkzip = os.path.join(root, "usr/lib/quelt/pkzip")
        work = make_tempdir()
        try:
            with open(os.path.join(work, "FILE_ID.DIZ"), "wb") as f:
                f.write(b"Installed and working\r\n")
            run = subprocess.run([pkzip, "-q", "-a", "NEW.ZIP", "FILE_ID.DIZ"], cwd=work, capture_output=True)
            self.assertEqual((run.returncode, run.stdout, run.stderr), (0, b"", b""))
            text = subprocess.run(["unzip", "-p", os.path.join(work, "NEW.ZIP"), "FILE_ID.DIZ"],
                                  capture_output=True, check=True).stdout
            self.assertEqual(text, b"Installed and working\r\n")
        finally:
            remove_tree(work)

    def check_manual_pages(self, root):
        for page, name_line in (("quelt.1.gz", "quelt - compose a FILE_ID.DIZ"),
                                ("quelt-pkzip.1.gz", "quelt-pkzip - the archiver QUELT runs")):
            path = os.path.join(root, "usr/share/man/man1", page)
            shown = subprocess.run(["man", "--warnings", "-l", path], capture_output=True, text=True,
                                   env=dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="0"))
            self.assertEqual((shown.returncode, shown.stderr), (0, ""), page)
            self.assertIn(name_line, " ".join(shown.stdout.split()))
            with gzip.open(path) as f:
                source = f.read()
            lint = subprocess.run(["groff", "-ww", "-z", "-man"], input=source, capture_output=True)
            self.assertEqual((lint.returncode, lint.stderr), (0, b""), page)
            if shutil.which("mandoc"):
                lint = subprocess.run(["mandoc", "-T", "lint", "-W", "warning"], input=source, capture_output=True)
                self.assertEqual((lint.returncode, lint.stdout + lint.stderr), (0, b""), page)


class InstallTest(unittest.TestCase, InstalledTree):
    def test_install_lands_where_the_manual_says_and_uninstall_takes_it_back(self):
        root = make_tempdir()
        try:
            out = make("install", f"DESTDIR={root}", "PREFIX=/usr")
            self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
            self.assertEqual(files_under(root), INSTALLED)
            for f in INSTALLED:
                mode = os.stat(os.path.join(root, f)).st_mode & 0o777
                self.assertEqual(mode, 0o755 if "bin/" in f or f.endswith("/pkzip") else 0o644, f)
            # The manual page names the installed places.
            with gzip.open(os.path.join(root, "usr/share/man/man1/quelt.1.gz"), "rt") as f:
                page = f.read()
            self.assertIn("PREFIX/lib/quelt/pkzip", page)
            self.assertIn("PREFIX/bin/quelt", page)
            self.assertIn("PREFIX/share/quelt/terminfo", page)
            self.check_programs_run(root)
            self.check_manual_pages(root)

            # Something of the user's beside the installed files stays.
            os.makedirs(os.path.join(root, "usr/share/doc/other"))
            with open(os.path.join(root, "usr/bin/theirs"), "w") as f:
                f.write("not ours\n")
            out = make("uninstall")
            self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
            self.assertEqual(files_under(root), {"usr/bin/theirs"})
            self.assertFalse(os.path.exists(os.path.join(root, "usr/lib/quelt")))
            self.assertFalse(os.path.exists(os.path.join(root, "usr/share/doc/quelt")))
            self.assertFalse(os.path.exists(os.path.join(root, "usr/share/quelt")))
            self.assertTrue(os.path.isdir(os.path.join(root, "usr/share/doc/other")))
            self.assertTrue(os.path.isdir(os.path.join(root, "usr/share/man/man1")))
            # A second uninstall has nothing to do and says so.
            self.assertNotEqual(make("uninstall").returncode, 0)
        finally:
            remove_tree(root)


class UninstallWithoutTheRightTest(unittest.TestCase):
    """`make uninstall` by someone who may not remove the installed files
    (after `sudo make install`, say): it fails, names each file it could not
    remove, and keeps its record, so a second try with that right still
    knows what to remove."""

    def test_fails_names_the_files_and_keeps_the_record(self):
        root = make_tempdir()
        record = os.path.join(BUILD, "installed-files.txt")
        try:
            out = make("install", f"DESTDIR={root}", "PREFIX=/usr")
            self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
            with open(record) as f:
                listed = f.read()
            if os.geteuid() == 0:
                # root may remove anything: the uninstall runs as nobody,
                # who may look into the prefix but not change it.
                if not shutil.which("setpriv"):
                    self.skipTest("setpriv is not installed: no way to run as an unprivileged user")
                os.chmod(root, 0o755)
                as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
                readable = [*as_user, "test", "-r", os.path.join(SOURCE, "Makefile"), "-a", "-r", record]
                if subprocess.run(readable).returncode != 0:
                    self.skipTest("the source or build tree is not readable by an unprivileged user")
            else:
                # An unprivileged user: the prefix is made read-only.
                for d, dirs, _ in os.walk(root):
                    os.chmod(d, 0o555)
                as_user = []
            out = subprocess.run([*as_user, "make", "-s", "-C", SOURCE, f"BUILD={BUILD}", "uninstall"],
                                 capture_output=True, text=True)
            self.assertNotEqual(out.returncode, 0, out.stdout + out.stderr)
            for f in INSTALLED:
                self.assertIn(os.path.join(root, f), out.stderr, f)
                self.assertTrue(os.path.exists(os.path.join(root, f)), f)
            self.assertNotIn("Removed", out.stdout)
            with open(record) as f:
                self.assertEqual(f.read(), listed)

            # With the right, the kept record removes everything.
            for d, _, _ in os.walk(root):
                os.chmod(d, 0o755)
            out = make("uninstall")
            self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
            self.assertEqual(files_under(root), set())
            self.assertFalse(os.path.exists(record))
        finally:
            for d, _, _ in os.walk(root):
                os.chmod(d, 0o755)
            remove_tree(root)


class PackageTest(unittest.TestCase, InstalledTree):
    @classmethod
    def setUpClass(cls):
        out = make("deb")
        assert out.returncode == 0, out.stdout + out.stderr
        debs = [os.path.join(BUILD, "package", n) for n in os.listdir(os.path.join(BUILD, "package"))
                if re.fullmatch(r"quelt_1\.02_[a-z0-9]+\.deb", n)]
        assert len(debs) == 1, debs
        cls.deb = debs[0]

    def test_lists_the_installed_files_and_depends_on_its_libraries(self):
        listing = subprocess.run(["dpkg-deb", "-c", self.deb], capture_output=True, text=True, check=True).stdout
        files = set()
        for line in listing.splitlines():
            fields = line.split()
            self.assertEqual(fields[1], "root/root", line)
            if not fields[0].startswith("d"):
                files.add(fields[-1].removeprefix("./"))
        self.assertEqual(files, INSTALLED)
        depends = subprocess.run(["dpkg-deb", "-f", self.deb, "Depends"], capture_output=True, text=True,
                                 check=True).stdout
        for library in ("libc6", "libncursesw6", "zlib1g"):
            self.assertIn(library, depends)
        # Both programs carry the C++ runtime they use.
        self.assertNotIn("libstdc++6", depends)

    def test_extracted_programs_run_and_the_pages_render(self):
        root = make_tempdir()
        try:
            subprocess.run(["dpkg-deb", "-x", self.deb, root], check=True)
            self.assertEqual(files_under(root), INSTALLED)
            self.check_programs_run(root)
            self.check_manual_pages(root)
        finally:
            remove_tree(root)

    def test_changelog_comes_from_the_upstream_one_and_copyright_names_the_licence(self):
        root = make_tempdir()
        try:
            subprocess.run(["dpkg-deb", "-x", self.deb, root], check=True)
            doc = os.path.join(root, "usr/share/doc/quelt")
            with gzip.open(os.path.join(doc, "changelog.gz"), "rt") as f:
                changelog = f.read()
            plain = os.path.join(root, "changelog")
            with open(plain, "w") as f:
                f.write(changelog)
            version = subprocess.run(["dpkg-parsechangelog", "-l", plain, "-S", "Version"], capture_output=True,
                                     text=True, check=True).stdout.strip()
            self.assertEqual(version, "1.02")
            with open(os.path.join(SOURCE, "CHANGELOG.md")) as f:
                upstream = f.read()
            newest = upstream.split("\n## ")[1]
            first_change = " ".join(newest.split("\n- ")[1].split()).replace("`", "")
            self.assertIn(first_change, " ".join(changelog.split()))

            with open(os.path.join(doc, "copyright")) as f:
                copyright_text = f.read()
            self.assertRegex(copyright_text, r"(?m)^Files: \*\nCopyright: 2026 The QUELT authors\nLicense: Expat$")
            with open(os.path.join(SOURCE, "LICENSE")) as f:
                licence = f.read()
            self.assertIn("Copyright (c) 2026 The QUELT authors", licence)
            # Every paragraph of the licence's terms stands in the copyright file.
            flat = " ".join(copyright_text.replace("\n .\n", "\n").split())
            for paragraph in licence.split("\n\n")[2:]:
                self.assertIn(" ".join(paragraph.split()), flat)
        finally:
            remove_tree(root)

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_finds_no_error_or_warning(self):
        out = subprocess.run(["lintian", "--allow-root", self.deb], capture_output=True, text=True)
        tags = [l for l in out.stdout.splitlines() if l[:2] in ("E:", "W:")]
        self.assertEqual(tags, [], out.stdout)

    @unittest.skipUnless(shutil.which("lintian"), "lintian is not installed")
    def test_lintian_pedantic_shows_no_hardening_or_unneeded_section_tag(self):
        out = subprocess.run(["lintian", "-I", "-E", "--pedantic", "--allow-root", self.deb], capture_output=True,
                             text=True)
        tags = [l for l in out.stdout.splitlines() if "hardening" in l or "unneeded-section" in l]
        self.assertEqual(tags, [], out.stdout)

    def test_programs_are_built_hardened(self):
        """What dpkg-buildflags asks for, read off the programs themselves:
        position-independent, RELRO with bind-now, the stack protector and
        the fortified functions."""
        root = make_tempdir()
        try:
            subprocess.run(["dpkg-deb", "-x", self.deb, root], check=True)
            for program in ("usr/bin/quelt", "usr/lib/quelt/pkzip"):
                path = os.path.join(root, program)

                def readelf(*args):
                    return subprocess.run(["readelf", "-W", *args, path], capture_output=True, text=True,
                                          check=True).stdout

                self.assertIn("DYN (Position-Independent Executable", readelf("-h"), program)
                self.assertIn("GNU_RELRO", readelf("-l"), program)
                self.assertRegex(readelf("-d"), r"FLAGS_1\)\s+Flags: NOW PIE", program)
                symbols = readelf("--dyn-syms")
                self.assertIn("__stack_chk_fail", symbols, program)
                self.assertRegex(symbols, r"__\w+_chk\b(?<!stack_chk)", program)
                for section in (".comment", ".note"):
                    self.assertNotRegex(readelf("-S"), r"\] " + re.escape(section) + r"\s", program)
        finally:
            remove_tree(root)

    @unittest.skipUnless(os.environ.get("CI") and os.geteuid() == 0, "installs for real only as root under CI")
    def test_installs_and_removes_for_real(self):
        subprocess.run(["dpkg", "-i", self.deb], check=True, capture_output=True)
        try:
            out = subprocess.run(["/usr/bin/quelt", "--version"], capture_output=True, text=True, check=True)
            self.assertEqual(out.stdout, "QUELT 1.02\n")
            self.assertTrue(os.access("/usr/lib/quelt/pkzip", os.X_OK))
        finally:
            subprocess.run(["dpkg", "-r", "quelt"], check=True, capture_output=True)
        self.assertFalse(os.path.exists("/usr/bin/quelt"))
        self.assertFalse(os.path.exists("/usr/lib/quelt"))


class UnwritablePrefixTest(unittest.TestCase):
    """`make install` by a user who may not write the prefix stops before it
    builds or copies anything, says so, and names both ways out."""

    def test_names_sudo_and_a_prefix_of_ones_own(self):
        root = make_tempdir()
        try:
            os.chmod(root, 0o555)
            as_user = []
            if os.geteuid() == 0:
                # root writes anywhere: the install runs as nobody.
                if not shutil.which("setpriv"):
                    self.skipTest("setpriv is not installed: no way to run as an unprivileged user")
                as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
                if subprocess.run([*as_user, "test", "-r", os.path.join(SOURCE, "Makefile")]).returncode != 0:
                    self.skipTest("the source tree is not readable by an unprivileged user")
            out = subprocess.run([*as_user, "make", "-s", "-C", SOURCE, f"BUILD={BUILD}", "install",
                                  f"DESTDIR={root}", "PREFIX=/usr"], capture_output=True, text=True)
            self.assertNotEqual(out.returncode, 0, out.stdout + out.stderr)
            self.assertIn(f"{root} is not writable by you", out.stderr)
            self.assertIn("sudo make install", out.stderr)
            self.assertIn("make install PREFIX=$HOME/.local", out.stderr)
            self.assertNotIn("cannot make directory", out.stderr)
            self.assertEqual(files_under(root), set())
        finally:
            os.chmod(root, 0o755)
            remove_tree(root)


class RunTargetsTest(unittest.TestCase):
    """`make run` (and plain `make`) builds the two programs and nothing of
    the tests or the benchmarks, read off a fresh build's own target graph."""

    def test_make_run_builds_no_test_or_benchmark(self):
        fresh = make_tempdir()
        try:
            dry = subprocess.run(["make", "-n", "-C", SOURCE, f"BUILD={fresh}", "run"], capture_output=True,
                                 text=True, check=True).stdout
            plain = subprocess.run(["make", "-n", "-C", SOURCE, f"BUILD={fresh}"], capture_output=True,
                                   text=True, check=True).stdout
            builds = [l for l in dry.splitlines() if "cmake --build" in l]
            self.assertEqual(len(builds), 1, dry)
            self.assertIn(builds[0], plain)
            targets = builds[0].split("--target", 1)[1].split()
            self.assertEqual(sorted(targets), ["pkzip", "quelt"])

            subprocess.run(["cmake", "-S", SOURCE, "-B", fresh, "-G", "Ninja"], check=True, capture_output=True)

            def outputs(*names):
                commands = subprocess.run(["ninja", "-C", fresh, "-t", "commands", *names], capture_output=True,
                                          text=True, check=True).stdout
                return set(re.findall(r" -o (\S+)", commands))

            run_outputs = outputs(*targets)
            self.assertTrue({"bin/quelt", "bin/pkzip"} <= run_outputs, run_outputs)
            self.assertEqual([o for o in run_outputs if o.startswith(("tests/", "bench/")) or "_test" in o
                              or "_bench" in o], [])
            # The whole build (make test) does hold them: the check above
            # would see them if they crept into the run targets.
            everything = outputs("all")
            self.assertTrue(any(o.startswith("tests/") for o in everything))
            self.assertTrue(any(o.startswith("bench/") for o in everything))
        finally:
            remove_tree(fresh)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
