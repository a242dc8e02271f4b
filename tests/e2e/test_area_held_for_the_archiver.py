"""Two sessions in one files area, with an archiver that is slow (2 s) and,
where the moment matters, held back until the test lets it go:
- a session whose archiver has failed, or that was told its archive is gone,
  waits for a key without keeping the other session waiting;
- a session killed while its archiver runs keeps the area held until that
  archiver has ended: the other session waits, and each archive gets its own
  session's text;
- a waiting session gives up with ESC: it writes and adds nothing, says so,
  and the main menu comes back.
Checked with unzip, cmp and the archiver's own log of its runs."""
import contextlib
import os
import signal
import subprocess
import sys
import time
import zipfile

from harness import (Tmux, archiver_runs, dos_path, logging_archiver, make_tempdir, program_pid, remove_tree,
                     write_config)
from test_two_sessions_one_area import archive_bytes, open_editor

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
QUELT = os.path.abspath(os.path.join(BIN, "quelt"))
BUSY = "Another session is inserting a description in this area"
LOCK_FILE = ".quelt-area-lock"
TEXT = {"A.ZIP": "This text belongs in the archive A.ZIP only", "B.ZIP": "And this one belongs in the archive B.ZIP"}
DOWNS = {"B.ZIP": 0, "A.ZIP": 1}  # B.ZIP sorts first in the chooser


class Area:
    def __init__(self, gated):
        self.work = make_tempdir()
        self.area = os.path.join(self.work, "AREA")
        os.makedirs(self.area)
        for name in TEXT:
            with zipfile.ZipFile(self.path(name), "w") as z:
                z.writestr("README.TXT", f"the archive {name}\r\n")
        self.before = {name: archive_bytes(self.path(name)) for name in TEXT}
        self.log = os.path.join(self.work, "RUNS.LOG")
        self.gate = os.path.join(self.work, "GO")
        if not gated:
            self.open_gate()
        archiver = logging_archiver(os.path.join(self.work, "BIN"), BIN, self.log, gate=self.gate, seconds=2)
        write_config(self.area, "C:\\", dos_path(archiver))

    def path(self, name):
        return os.path.join(self.area, name)

    def open_gate(self):
        open(self.gate, "w").close()

    def session(self, name):
        """A session in the editor for `name`, its text typed, F10 not yet pressed."""
        t = Tmux([QUELT], cwd=self.area)
        t.wait_for("Start Program")
        open_editor(t, DOWNS[name], name)
        t.send("C-PageUp")
        t.send_literal(TEXT[name])
        t.wait_for(TEXT[name])
        return t

    def wait_for_runs(self, count, ended):
        """Until `count` runs have started and `ended` of them have ended;
        returns the runs."""
        deadline = time.time() + 60
        while time.time() < deadline:
            runs, _ = archiver_runs(self.log)
            if len(runs) >= count and sum(r[2] is not None for r in runs) >= ended:
                return runs
            time.sleep(0.05)
        raise AssertionError(f"archiver runs: {archiver_runs(self.log)}")

    def description(self):
        with open(self.path("FILE_ID.DIZ"), "rb") as f:
            return f.read().decode("cp437")

    def expect_described(self, name):
        names = subprocess.run(["unzip", "-Z1", self.path(name)], check=True, capture_output=True,
                               text=True).stdout.split()
        assert sorted(names) == ["FILE_ID.DIZ", "README.TXT"], (name, names)
        text = subprocess.run(["unzip", "-p", self.path(name), "FILE_ID.DIZ"], check=True,
                              capture_output=True).stdout
        assert text == TEXT[name].encode("cp437") + b"\r\n", (name, text)

    def expect_unchanged(self, name):
        subprocess.run(["cmp", "-", self.path(name)], input=self.before[name], check=True)

    def close(self):
        self.open_gate()
        # An archiver left running by a killed session is ended by its pid.
        for pid, _, code in archiver_runs(self.log)[0]:
            if code is None:
                try:
                    os.kill(int(pid), signal.SIGKILL)
                except ProcessLookupError:
                    pass
        remove_tree(self.work)


@contextlib.contextmanager
def two_sessions(gated):
    """An area and a session in the editor for each archive; all ended after."""
    a = Area(gated)
    try:
        with a.session("A.ZIP") as ta, a.session("B.ZIP") as tb:
            yield a, ta, tb
    finally:
        a.close()


def a_holds_the_area(a, ta):
    """A presses F10, and its archiver starts (and waits at the gate)."""
    ta.send("F10")
    a.wait_for_runs(1, 0)


def leave(t):
    t.send("e")
    assert t.wait_exit() == 0, t.screen()


def a_waiting_line_holds_nothing(spoil, line):
    """Session A's turn ends in a line that waits for a key; B, pressing F10
    while A's line waits, inserts its text without waiting."""
    with two_sessions(gated=False) as (a, ta, tb):
        spoil(a.path("A.ZIP"))
        ta.send("F10")
        ta.wait_for_words(line)
        ta.wait_for_words("Press any key")
        tb.send("F10")
        screen = tb.wait_for("Start Program")
        assert BUSY not in screen, screen
        assert "Pressany" in "".join(ta.screen().split()), "A's line is still waiting for its key"
        a.expect_described("B.ZIP")
        ta.send("Enter")
        ta.wait_for("Start Program")
        leave(ta)
        leave(tb)
        assert not os.path.exists(a.path(LOCK_FILE))


def spoil_in_place(path):
    # The same file, no longer a ZIP: the archiver refuses it.
    with open(path, "r+b") as f:
        f.write(b"not a zip any more" * 10)
        f.truncate()


def a_killed_session_holds_the_area_until_its_archiver_ends():
    with two_sessions(gated=True) as (a, ta, tb):
        a_holds_the_area(a, ta)
        os.kill(program_pid(ta), signal.SIGKILL)
        assert ta.wait_exit() != 0
        tb.send("F10")
        screen = tb.wait_for(BUSY)
        assert "ESC gives up." in screen, screen
        assert a.description() == TEXT["A.ZIP"] + "\r\n", "B wrote its text while A's archiver ran"
        a.open_gate()
        tb.wait_for("Start Program")
        a.wait_for_runs(2, 2)
        runs, overlapped = archiver_runs(a.log)
        assert not overlapped, runs
        assert [r[2] for r in runs] == [0, 0], runs
        a.expect_described("A.ZIP")
        a.expect_described("B.ZIP")
        leave(tb)
        assert not os.path.exists(a.path(LOCK_FILE))


def esc_gives_up_the_wait():
    with two_sessions(gated=True) as (a, ta, tb):
        a_holds_the_area(a, ta)
        tb.send("F10")
        screen = tb.wait_for(BUSY)
        held_by = f"Held by {os.uname().nodename}, process {program_pid(ta)}, since "
        assert held_by in screen and "ESC gives up." in screen, screen
        # Other keys mean nothing while it waits.
        tb.send("F10", "q", "Enter")
        tb.send("Escape")
        screen = tb.wait_for("Gave up waiting: nothing was written or added. Press any key.")
        assert a.description() == TEXT["A.ZIP"] + "\r\n", "B wrote its text after all"
        tb.send("Enter")
        tb.wait_for("Start Program")
        a.open_gate()
        ta.wait_for("Start Program")
        runs = a.wait_for_runs(1, 1)
        assert len(runs) == 1, runs
        a.expect_described("A.ZIP")
        a.expect_unchanged("B.ZIP")
        leave(ta)
        leave(tb)


if __name__ == "__main__":
    a_waiting_line_holds_nothing(spoil_in_place, "ended with exit code")
    a_waiting_line_holds_nothing(os.remove, "no longer exists; nothing was added")
    a_killed_session_holds_the_area_until_its_archiver_ends()
    esc_gives_up_the_wait()
    print("ok")
