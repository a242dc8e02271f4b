"""QUELT killed with SIGKILL in the middle of saving FILE_ID.DIZ (its new
version open, the two-tone signals of the empty lines still sounding): the
area holds no new name afterwards but the area's lock file, which names the
killed process (so that the next session here takes it over at once), and
FILE_ID.DIZ and the archive are byte for byte as they were. The process is found as the child of the tmux pane's
shell, by pid."""
import os
import signal
import subprocess
import sys
import time

from harness import Tmux, file_tree, lay_out_area, make_tempdir, remove_tree

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
QUELT = os.path.abspath(os.path.join(BIN, "quelt"))
OLD = b"An old description\r\nof two lines\r\n"


def child_pids(pid):
    with open(f"/proc/{pid}/task/{pid}/children") as f:
        return [int(p) for p in f.read().split()]


def quelt_pid(t):
    """The program in the pane: the pane's shell runs env, which becomes it."""
    deadline = time.time() + 10
    while time.time() < deadline:
        for pid in child_pids(t.pane_pid()):
            try:
                if os.readlink(f"/proc/{pid}/exe") == os.path.realpath(QUELT):
                    return pid
            except OSError:
                pass
        time.sleep(0.05)
    raise AssertionError("the program's process was not found under the pane")


def saving_in(pid, area):
    """Whether the process holds a new file of `area` open that has no name
    yet: the new version of FILE_ID.DIZ being written."""
    fd_dir = f"/proc/{pid}/fd"
    for fd in os.listdir(fd_dir):
        try:
            target = os.readlink(os.path.join(fd_dir, fd))
        except OSError:
            continue
        if target.startswith(os.path.realpath(area) + "/") and target.endswith("(deleted)"):
            return True
    return False


def main():
    work = make_tempdir()
    try:
        area = os.path.join(work, "AREA")
        lay_out_area(work, area, BIN)
        with open(os.path.join(area, "FILE_ID.DIZ"), "wb") as f:
            f.write(OLD)
        before = file_tree(area)
        with Tmux([QUELT], cwd=area) as t:
            pid = quelt_pid(t)
            t.wait_for("Start Program")
            t.send("s")
            t.wait_for("Press ESC to Quit")
            t.wait_for("TEST.ZIP")
            t.send("Enter")
            t.wait_for("An old description")
            t.send("F10")
            deadline = time.time() + 30
            while not saving_in(pid, area):
                assert time.time() < deadline, "the save was never seen under way:\n" + t.screen()
                time.sleep(0.01)
            os.kill(pid, signal.SIGKILL)
            assert t.wait_exit() == 128 + signal.SIGKILL
        after = file_tree(area)
        lock = after.pop(".quelt-area-lock", b"")
        assert f"\nprocess {pid} ".encode() in lock, lock
        assert sorted(after) == sorted(before), sorted(after)
        for name in before:
            subprocess.run(["cmp", "-", os.path.join(area, name)], input=before[name], check=True)
    finally:
        remove_tree(work)
    print("ok")


if __name__ == "__main__":
    main()
