"""The example files area that `make run` opens: archives every reader
takes, one with a long name, one already described, a subdirectory, and a
QUELT.CFG whose ArchiverPath reaches the stand-in archiver. A second run
keeps what the user changed."""
import os
import shutil
import subprocess
import sys
import unittest

BIN_DIR = os.path.realpath(sys.argv[1])
SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(SOURCE, "scripts", "make-example-area.py")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def host_of(dos_path):
    """The host directory a plain DOS path names (no aliases in it)."""
    assert dos_path.startswith("C:\\"), dos_path
    path = "/"
    for part in dos_path[3:].split("\\"):
        matches = [n for n in os.listdir(path) if n.upper() == part]
        assert matches, (dos_path, part)
        path = os.path.join(path, sorted(matches)[0])
    return path


class ExampleAreaTest(unittest.TestCase):
    def setUp(self):
        # A short build directory, so the area's DOS path fits its field.
        self.build = f"/tmp/QB{os.getpid() % 100000}"
        os.makedirs(self.build)
        os.symlink(BIN_DIR, os.path.join(self.build, "bin"))

    def tearDown(self):
        shutil.rmtree(self.build, ignore_errors=True)

    def make(self):
        out = subprocess.run([sys.executable, SCRIPT, self.build], capture_output=True, text=True, check=True)
        return out.stdout.strip()

    def test_lays_out_archives_and_a_configuration_that_reaches_the_archiver(self):
        area = self.make()
        cfg = read(os.path.join(area, "QUELT.CFG"))
        self.assertTrue(cfg.endswith(b"\r\n"))
        lines = cfg.decode("cp437").split("\r\n")[:-1]
        self.assertEqual(len(lines), 4)
        program_path, archiver_path, verification, comment = lines
        self.assertEqual((verification, comment), ("N", "N"))
        self.assertLessEqual(len(program_path), 40)
        self.assertLessEqual(len(archiver_path), 40)
        self.assertEqual(os.path.realpath(host_of(program_path)), os.path.realpath(area))
        pkzip = os.path.join(host_of(archiver_path), "pkzip")
        self.assertTrue(os.access(pkzip, os.X_OK), pkzip)

        archives = []
        for root, _, names in os.walk(area):
            archives += [os.path.join(root, n) for n in names if n.lower().endswith(".zip")]
        self.assertGreaterEqual(len(archives), 5)
        for a in archives:
            self.assertEqual(subprocess.run(["unzip", "-tqq", a]).returncode, 0, a)
        self.assertTrue(any(" " in os.path.basename(a) and len(os.path.basename(a)) > 12 for a in archives))
        self.assertTrue(any(os.path.basename(os.path.dirname(a)) == "UPLOADS" for a in archives))
        diz = subprocess.run(["unzip", "-p", os.path.join(area, "FILES", "TOOLS.ZIP"), "FILE_ID.DIZ"],
                             capture_output=True, check=True).stdout
        self.assertIn(b"Sysop Tools", diz)
        # Nothing of the making is left behind.
        for root, dirs, names in os.walk(area):
            self.assertFalse([n for n in dirs + names if n.startswith(".")], root)

    def test_a_second_run_keeps_the_users_configuration_and_archives(self):
        area = self.make()
        cfg = os.path.join(area, "QUELT.CFG")
        with open(cfg, "wb") as f:
            f.write(b"C:\\\r\nC:\\UTIL\r\nY\r\nN\r\n")
        tools = os.path.join(area, "FILES", "TOOLS.ZIP")
        subprocess.run([os.path.join(BIN_DIR, "pkzip"), "-a", tools, cfg], check=True, stdout=subprocess.DEVNULL)
        before = read(tools)
        self.make()
        self.assertEqual(read(cfg), b"C:\\\r\nC:\\UTIL\r\nY\r\nN\r\n")
        self.assertEqual(read(tools), before)


class AreaOutsideTheBuildTreeTest(unittest.TestCase):
    """A build path with a blank has no short DOS form: the area lives in
    /tmp behind the link BUILD/example, and its archiver behind a link in
    the area. Each build gets its own of both, and removing BUILD/example
    still starts afresh."""

    def setUp(self):
        self.builds = []
        self.areas = []

    def tearDown(self):
        for area in self.areas:
            shutil.rmtree(area, ignore_errors=True)
        for build in self.builds:
            shutil.rmtree(build, ignore_errors=True)

    def clone(self, n):
        build = f"/tmp/QB{os.getpid() % 100000} clone {n}"
        os.makedirs(os.path.join(build, "bin"))
        shutil.copy2(os.path.join(BIN_DIR, "pkzip"), os.path.join(build, "bin", "pkzip"))
        self.builds.append(build)
        return build

    def make(self, build):
        out = subprocess.run([sys.executable, SCRIPT, build], capture_output=True, text=True, check=True)
        area = out.stdout.strip()
        self.assertEqual(area, os.path.join(build, "example"))
        self.assertTrue(os.path.islink(area))
        real = os.path.realpath(area)
        self.areas.append(real)
        return area, real

    def configuration(self, area):
        return read(os.path.join(area, "QUELT.CFG")).decode("cp437").split("\r\n")[:4]

    def archiver_link(self, area):
        return os.path.join(host_of(self.configuration(area)[1]), "pkzip")

    def test_each_clone_has_its_own_area_and_archiver_link(self):
        first, second = self.clone(1), self.clone(2)
        area1, real1 = self.make(first)
        area2, real2 = self.make(second)
        self.assertNotEqual(real1, real2)
        for build, real in ((first, real1), (second, real2)):
            program_path, archiver_path = self.configuration(real)[:2]
            self.assertLessEqual(len(program_path), 40)
            self.assertLessEqual(len(archiver_path), 40)
            self.assertEqual(os.path.realpath(host_of(program_path)), real)
            link = self.archiver_link(real)
            self.assertEqual(os.readlink(link), os.path.join(build, "bin", "pkzip"))
            self.assertEqual(subprocess.run([link, "--version"], capture_output=True).returncode, 0)

    def test_removing_the_link_starts_afresh_and_a_second_run_keeps_changes(self):
        build = self.clone(1)
        area, real = self.make(build)
        changed = b"C:\\\r\nC:\\UTIL\r\nY\r\nY\r\n"
        with open(os.path.join(area, "QUELT.CFG"), "wb") as f:
            f.write(changed)
        self.assertEqual(self.make(build), (area, real))
        self.assertEqual(read(os.path.join(area, "QUELT.CFG")), changed)

        os.remove(area)
        area, fresh = self.make(build)
        self.assertNotEqual(fresh, real)
        self.assertEqual(self.configuration(area)[2:], ["N", "N"])
        self.assertEqual(os.readlink(self.archiver_link(area)), os.path.join(build, "bin", "pkzip"))
        # The old area is left as it was, not reused and not removed.
        self.assertEqual(read(os.path.join(real, "QUELT.CFG")), changed)

    def test_make_clean_removes_the_area_and_leaves_other_areas(self):
        build, other = self.clone(1), self.clone(2)
        area, real = self.make(build)
        _, other_real = self.make(other)
        gone = os.path.join(build, "no-such-build")
        out = subprocess.run(["make", "-s", "-C", SOURCE, "clean", f"BUILD={build}", f"SANITIZE_BUILD={gone}",
                              f"FUZZ_BUILD={gone}"], capture_output=True, text=True)
        self.assertEqual(out.returncode, 0, out.stdout + out.stderr)
        self.assertFalse(os.path.lexists(real))
        self.assertFalse(os.path.lexists(build))
        self.assertTrue(os.path.isfile(os.path.join(other_real, "QUELT.CFG")))

    def test_an_area_that_went_away_is_made_again(self):
        build = self.clone(1)
        area, real = self.make(build)
        shutil.rmtree(real)  # a cleared /tmp
        area, fresh = self.make(build)
        self.assertTrue(os.path.isfile(os.path.join(area, "FILES", "README.ZIP")))
        self.assertEqual(os.readlink(self.archiver_link(area)), os.path.join(build, "bin", "pkzip"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
