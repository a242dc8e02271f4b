"""scripts/install-deps.sh with packages missing, judged by stand-ins for
dpkg-query (every package missing), apt-get and sudo that record how they
were called: it installs only where it may without asking (as root, or
through a sudo that needs no password), never brings up a password prompt,
and otherwise names the missing packages on standard error and fails, with
nothing on standard output. --check never installs."""
import os
import shutil
import subprocess
import sys
import unittest

from harness import make_tempdir, remove_tree

SOURCE = os.path.realpath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(SOURCE, "scripts", "install-deps.sh")

STANDINS = {
    "dpkg-query": "exit 1\n",
    "apt-get": 'echo "apt-get $*" >> "$LOG"\n',
    # A user who is no sudoer: -n fails at once; without it sudo would ask
    # for a password, which is recorded as the fault it is.
    "sudo": 'if [ "$1" = -n ]; then echo "sudo -n" >> "$LOG"; exit 1; fi\necho "password prompt" >> "$LOG"; exit 1\n',
}


class InstallDepsTest(unittest.TestCase):
    def setUp(self):
        self.work = make_tempdir()
        os.chmod(self.work, 0o777)
        self.bin = os.path.join(self.work, "bin")
        os.mkdir(self.bin, 0o755)
        for name, body in STANDINS.items():
            path = os.path.join(self.bin, name)
            with open(path, "w") as f:
                f.write("#!/bin/sh\n" + body)
            os.chmod(path, 0o755)
        self.log = os.path.join(self.work, "log")

    def tearDown(self):
        remove_tree(self.work)

    def run_script(self, *args, as_user=()):
        env = {"PATH": self.bin + ":/usr/bin:/bin", "LOG": self.log, "HOME": self.work}
        return subprocess.run([*as_user, "bash", SCRIPT, *args], env=env, capture_output=True, text=True,
                              stdin=subprocess.DEVNULL, timeout=60)

    def calls(self):
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            return f.read().splitlines()

    def assert_refused_naming(self, out, package):
        self.assertEqual(out.returncode, 1, out.stderr)
        self.assertEqual(out.stdout, "")
        self.assertIn("QUELT needs these Debian packages:", out.stderr)
        self.assertIn(package, out.stderr)
        self.assertFalse(any(c.startswith("apt-get") for c in self.calls()), self.calls())

    def test_check_names_what_is_missing_and_installs_nothing(self):
        self.assert_refused_naming(self.run_script("--check", "run"), "libncurses-dev")

    def test_a_user_who_is_no_sudoer_gets_the_message_and_no_prompt(self):
        as_user = []
        if os.geteuid() == 0:
            if not shutil.which("setpriv"):
                self.skipTest("setpriv is not installed: no way to run as an unprivileged user")
            as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
            if subprocess.run([*as_user, "test", "-r", SCRIPT]).returncode != 0:
                self.skipTest("the source tree is not readable by an unprivileged user")
        out = self.run_script("run", as_user=as_user)
        self.assert_refused_naming(out, "zlib1g-dev")
        self.assertEqual(self.calls(), ["sudo -n"])

    @unittest.skipUnless(os.geteuid() == 0, "installs directly only as root")
    def test_root_installs_only_the_set_asked_for(self):
        out = self.run_script("package")
        self.assertEqual(out.returncode, 0, out.stderr)
        self.assertIn("Installing missing packages:", out.stdout)
        installs = [c for c in self.calls() if " install " in c]
        self.assertEqual(len(installs), 1, self.calls())
        self.assertIn("dpkg-dev", installs[0])
        self.assertNotIn("libgtest-dev", installs[0])



class MakeTargetsTest(unittest.TestCase):
    """Which packages each make target asks for, read off make's dry run:
    `make install` only checks, `make deb` asks for the build packages
    alone."""

    def test_install_checks_and_deb_asks_for_the_build_packages(self):
        for target, expected in (("install", "scripts/install-deps.sh --check run"),
                                 ("deb", "scripts/install-deps.sh package"),
                                 ("run", "scripts/install-deps.sh run")):
            with self.subTest(target=target):
                work = make_tempdir()
                try:
                    dry = subprocess.run(["make", "-n", "-C", SOURCE, f"BUILD={work}/build", target],
                                         capture_output=True, text=True, check=True).stdout
                finally:
                    remove_tree(work)
                calls = [l.strip() for l in dry.splitlines() if "install-deps.sh" in l]
                self.assertEqual(calls, [expected], dry)
                self.assertNotIn("apt-get", dry)

if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
