"""A Latin-1 locale for tests that need one, generated into a directory of
the test's own (localedef needs no root that way) and used through LOCPATH."""
import os
import shutil
import subprocess

LATIN1 = "en_US.ISO-8859-1"


def make_latin1_locale(directory):
    """The environment that selects the locale, or (None, reason) when this
    machine cannot make one."""
    if shutil.which("localedef") is None:
        return None, "localedef is not installed (Debian package locales)"
    out = subprocess.run(["localedef", "-i", "en_US", "-f", "ISO-8859-1", os.path.join(directory, LATIN1)],
                         capture_output=True, text=True)
    if not os.path.isdir(os.path.join(directory, LATIN1)):
        return None, "localedef could not make %s: %s" % (LATIN1, (out.stderr or out.stdout).strip())
    env = {"LOCPATH": directory, "LANG": LATIN1, "LC_ALL": LATIN1}
    check = subprocess.run(["locale", "charmap"], env=dict(os.environ, **env), capture_output=True, text=True)
    if check.stdout.strip() != "ISO-8859-1":
        return None, "the generated locale reports %r" % check.stdout.strip()
    return env, None
