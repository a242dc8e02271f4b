"""One files area shared by two machines over a network file system, as two
BBS nodes would mount it: an ssh server on 127.0.0.1 with a key made for
the run, and two sshfs mounts of one directory, where a flock taken through
one mount does not reach the other. Sessions through the two mounts take
turns all the same:
- ten trials of two sessions pressing F10 within a second of each other,
  with an archiver slow to start (2 s): every description goes into its own
  session's archive, the archiver never runs twice at once, and the session
  that waits shows the line that says why;
- a lock file left by a session killed while its archiver ran is taken over
  at once once that archiver has ended;
- a lock file of a live process on this host is waited for, the holder
  named, until ESC gives up.
Skipped, with the reason, where FUSE or an ssh server can't be had."""
import concurrent.futures
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import time
import zipfile

from harness import (Tmux, archiver_runs, dos_path, logging_archiver, make_tempdir, program_pid, remove_tree,
                     write_config)
from test_two_sessions_one_area import open_editor

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
QUELT = os.path.abspath(os.path.join(BIN, "quelt"))
TRIALS = 10
AT_ONCE = 3
BUSY = "Another session is inserting a description in this area"
LOCK_FILE = ".quelt-area-lock"
SSHD = "/usr/sbin/sshd"


class Skip(Exception):
    pass


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Share:
    """The ssh server and the two mounts of WORK/SHARE at WORK/M1 and WORK/M2;
    all of it ended by pid and unmounted on close, whatever happened."""

    def __init__(self):
        for tool in (SSHD, shutil.which("sshfs"), shutil.which("fusermount3") or shutil.which("fusermount")):
            if not tool or not os.path.exists(tool):
                raise Skip("sshd, sshfs or fusermount is not installed (scripts/install-deps.sh installs them)")
        if not os.access("/dev/fuse", os.R_OK | os.W_OK):
            raise Skip("FUSE is not available here (/dev/fuse missing or not usable by this user)")
        self.fusermount = shutil.which("fusermount3") or shutil.which("fusermount")
        self.work = make_tempdir()
        self.sshd = None
        self.mounts = []
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def _start(self):
        keys = os.path.join(self.work, "KEYS")
        os.makedirs(keys)
        for name in ("host", "user"):
            subprocess.run(["ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", os.path.join(keys, name)],
                           check=True)
        shutil.copy(os.path.join(keys, "user.pub"), os.path.join(keys, "authorized"))
        # The server needs its privilege separation directory when run as root.
        if os.geteuid() == 0:
            os.makedirs("/run/sshd", mode=0o755, exist_ok=True)
        port = free_port()
        self.sshd = subprocess.Popen(
            [SSHD, "-D", "-e", "-f", "/dev/null", "-o", "ListenAddress=127.0.0.1", "-o", f"Port={port}",
             "-o", f"HostKey={keys}/host", "-o", f"AuthorizedKeysFile={keys}/authorized",
             "-o", "PasswordAuthentication=no", "-o", "KbdInteractiveAuthentication=no", "-o", "StrictModes=no",
             "-o", "PidFile=none", "-o", "Subsystem=sftp internal-sftp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.time() + 20
        while True:
            if self.sshd.poll() is not None:
                raise Skip("the ssh server would not start: " + self.sshd.stderr.read().decode(errors="replace"))
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                if time.time() > deadline:
                    raise Skip("the ssh server does not answer")
                time.sleep(0.1)
        self.share = os.path.join(self.work, "SHARE")
        os.makedirs(self.share)
        self.nodes = []
        for name in ("M1", "M2"):
            mount = os.path.join(self.work, name)
            os.makedirs(mount)
            sshfs = subprocess.Popen(
                ["sshfs", "-f", "-o", f"port={port}", "-o", f"IdentityFile={keys}/user", "-o", "BatchMode=yes",
                 "-o", "StrictHostKeyChecking=no", "-o", "UserKnownHostsFile=/dev/null",
                 f"127.0.0.1:{self.share}", mount],
                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            self.mounts.append((mount, sshfs))
            deadline = time.time() + 20
            while not os.path.ismount(mount):
                if sshfs.poll() is not None:
                    raise Skip("sshfs could not mount: " + sshfs.stderr.read().decode(errors="replace"))
                if time.time() > deadline:
                    raise Skip("sshfs did not mount in time")
                time.sleep(0.1)
            self.nodes.append(mount)

    def close(self):
        for mount, sshfs in self.mounts:
            if os.path.ismount(mount):
                subprocess.run([self.fusermount, "-u", "-z", mount], capture_output=True)
            try:
                sshfs.wait(timeout=10)
            except subprocess.TimeoutExpired:
                sshfs.kill()
                sshfs.wait()
        if self.sshd is not None and self.sshd.poll() is None:
            self.sshd.terminate()
            try:
                self.sshd.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.sshd.kill()
                self.sshd.wait()
        remove_tree(self.work)


def lay_out(share, name, log, gate=None):
    """An area NAME on the share with A.ZIP and B.ZIP, and an archiver on this
    machine that logs its runs. Returns the area's path in the share."""
    area = os.path.join(share.share, name)
    os.makedirs(area)
    for archive in ("A.ZIP", "B.ZIP"):
        with zipfile.ZipFile(os.path.join(area, archive), "w") as z:
            z.writestr("README.TXT", f"the archive {archive}\r\n")
    archiver = logging_archiver(os.path.join(share.work, "BIN" + name[-2:]), BIN, log, gate=gate, seconds=2)
    write_config(area, "C:\\", dos_path(archiver))
    return area


def editor_on(node, area, archive, text):
    """A session on a node (a mount) in the area, in the editor for `archive`
    (B.ZIP sorts first), its text typed."""
    t = Tmux([QUELT], cwd=os.path.join(node, os.path.basename(area)))
    t.wait_for("Start Program")
    open_editor(t, 0 if archive == "B.ZIP" else 1, archive)
    t.send("C-PageUp")
    t.send_literal(text)
    t.wait_for(text)
    return t


def description_in(area, archive):
    with zipfile.ZipFile(os.path.join(area, archive)) as z:
        return z.read("FILE_ID.DIZ").decode("cp437")


def trial(share, n):
    """Returns the number of descriptions that went into the other archive."""
    log = os.path.join(share.work, f"RUNS{n:02d}.LOG")
    area = lay_out(share, f"AREA{n:02d}", log)
    texts = {"A.ZIP": f"Trial {n:02d}: this text belongs in A.ZIP only",
             "B.ZIP": f"Trial {n:02d}: and this one belongs in B.ZIP"}
    with editor_on(share.nodes[0], area, "A.ZIP", texts["A.ZIP"]) as ta, \
            editor_on(share.nodes[1], area, "B.ZIP", texts["B.ZIP"]) as tb:
        first, second = (ta, tb) if n % 2 else (tb, ta)
        first.send("F10", pause=0)
        time.sleep(random.uniform(0, 0.9))
        second.send("F10", pause=0)
        saw_busy, ends = set(), {}
        deadline = time.time() + 90
        while len(ends) < 2 and time.time() < deadline:
            for name, t in (("A.ZIP", ta), ("B.ZIP", tb)):
                if name in ends:
                    continue
                screen = t.screen()
                if BUSY in screen:
                    saw_busy.add(name)
                if "Press any key" in "".join(screen.split()) or (
                        "Start Program" in screen and "Enter the FILE_ID" not in screen):
                    ends[name] = screen
            time.sleep(0.05)
        assert len(ends) == 2, {"A": ta.screen(), "B": tb.screen()}
        for name, screen in ends.items():
            assert "Start Program" in screen, f"trial {n}: {name} ended with\n{screen}"
        runs, overlapped = archiver_runs(log)
        assert not overlapped, f"trial {n}: the archiver ran twice at once: {runs}"
        assert saw_busy, f"trial {n}: neither session said it waits for the other"
        for t in (ta, tb):
            t.send("e")
            assert t.wait_exit() == 0, t.screen()
    misdirected = sum(description_in(area, a) != texts[a] + "\r\n" for a in texts)
    assert not os.path.exists(os.path.join(area, LOCK_FILE)), "the lock file stayed"
    for archive in texts:
        with zipfile.ZipFile(os.path.join(area, archive)) as z:
            assert sorted(z.namelist()) == ["FILE_ID.DIZ", "README.TXT"], z.namelist()
    return misdirected


def killed_node_leaves_a_lock_that_is_taken_over(share):
    log = os.path.join(share.work, "KILLED.LOG")
    gate = os.path.join(share.work, "GO")
    area = lay_out(share, "AREAKL", log, gate=gate)
    text_a, text_b = "Node 1 wrote this before it was killed....", "Node 2 takes the area over once it is free"
    try:
        with editor_on(share.nodes[0], area, "A.ZIP", text_a) as ta, \
                editor_on(share.nodes[1], area, "B.ZIP", text_b) as tb:
            ta.send("F10")
            deadline = time.time() + 30
            while not archiver_runs(log)[0] and time.time() < deadline:
                time.sleep(0.05)
            os.kill(program_pid(ta), signal.SIGKILL)
            ta.wait_exit()
            open(gate, "w").close()
            deadline = time.time() + 30
            while not (archiver_runs(log)[0] and archiver_runs(log)[0][0][2] is not None) and time.time() < deadline:
                time.sleep(0.05)
            assert os.path.exists(os.path.join(area, LOCK_FILE)), "the killed session left no lock file"
            tb.send("F10")
            # Stale at once: its host and boot are this machine's, its processes gone.
            tb.wait_for("Start Program", timeout=30)
            assert description_in(area, "A.ZIP") == text_a + "\r\n"
            assert description_in(area, "B.ZIP") == text_b + "\r\n"
            tb.send("e")
            assert tb.wait_exit() == 0
    finally:
        open(gate, "w").close()


def live_lock_is_waited_for(share):
    log = os.path.join(share.work, "LIVE.LOG")
    area = lay_out(share, "AREALV", log)
    holder = subprocess.Popen(["sleep", "300"])
    try:
        with open(f"/proc/{holder.pid}/stat") as f:
            start = f.read().rsplit(")", 1)[1].split()[19]
        with open("/proc/sys/kernel/random/boot_id") as f:
            boot = f.read().strip()
        record = (f"QUELT files area lock\nhost {os.uname().nodename}\nboot {boot}\nprocess {holder.pid} {start}\n"
                  f"since {int(time.time())}\nrefreshed 0000000000\n")
        with open(os.path.join(area, LOCK_FILE), "w") as f:
            f.write(record)
        with editor_on(share.nodes[1], area, "B.ZIP", "Waits for a live holder on this same host") as tb:
            tb.send("F10")
            screen = tb.wait_for(BUSY)
            tb.wait_for(f"Held by {os.uname().nodename}, process {holder.pid}, since ")
            tb.send("Escape")
            tb.wait_for("Gave up waiting: nothing was written or added.")
            tb.send("Enter")
            tb.wait_for("Start Program")
            tb.send("e")
            assert tb.wait_exit() == 0
        assert not os.path.exists(os.path.join(area, "FILE_ID.DIZ")), "written while the area was held"
        with open(os.path.join(area, LOCK_FILE)) as f:
            assert f.read() == record, "the live holder's lock file was touched"
        assert not archiver_runs(log)[0]
    finally:
        holder.kill()
        holder.wait()


def main():
    try:
        share = Share()
    except Skip as why:
        print(f"skipped: {why}")
        sys.exit(77)
    try:
        with concurrent.futures.ThreadPoolExecutor(max_workers=AT_ONCE) as pool:
            misdirected = list(pool.map(lambda n: trial(share, n), range(1, TRIALS + 1)))
        assert sum(misdirected) == 0, f"misdirected descriptions per trial: {misdirected}"
        print(f"{TRIALS} trials, {sum(misdirected)} misdirected descriptions")
        killed_node_leaves_a_lock_that_is_taken_over(share)
        live_lock_is_waited_for(share)
    finally:
        share.close()
    print("ok")


if __name__ == "__main__":
    main()
