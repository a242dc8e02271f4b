"""Two sessions in one files area, each choosing its own archive and
pressing F10 together, with an archiver slow to start (2 s): each archive
ends with its own session's text, or a session says it added nothing and
its archive is as it was. The session that comes second shows the line
saying another session is inserting a description and waits. Twenty trials,
several at a time; results read back with unzip and Python's zipfile."""
import concurrent.futures
import os
import subprocess
import sys
import time
import zipfile

from harness import Tmux, dos_path, make_tempdir, remove_tree, slow_archiver, write_config

BIN = sys.argv[1] if len(sys.argv) > 1 else "build/bin"
QUELT = os.path.abspath(os.path.join(BIN, "quelt"))
TRIALS = 20
AT_ONCE = 5
BUSY = "Another session is inserting a description in this area"


def lay_out(work):
    area = os.path.join(work, "AREA")
    os.makedirs(area)
    for name in ("A.ZIP", "B.ZIP"):
        with zipfile.ZipFile(os.path.join(area, name), "w") as z:
            z.writestr("README.TXT", f"the archive {name}\r\n")
    archiver = slow_archiver(os.path.join(work, "BIN"), BIN)
    write_config(area, "C:\\", dos_path(archiver))
    return area


def open_editor(t, downs, name):
    """Start, pick the archive `downs` entries below the first, wait for the
    editor that names it."""
    t.wait_for("Start Program")
    t.send("s")
    t.wait_for("A.ZIP")
    t.wait_for("Press ESC to Quit")
    for _ in range(downs):
        t.send("Down")
    t.send("Enter")
    screen = t.wait_for("Enter the FILE_ID.DIZ Text for File")
    assert name in screen.split("\n")[3], screen


def archive_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def check_archive(path, text, before, said_nothing_added):
    if said_nothing_added:
        assert archive_bytes(path) == before, f"{path} changed although the session added nothing"
        return
    with zipfile.ZipFile(path) as z:
        assert z.read("FILE_ID.DIZ") == text.encode("cp437") + b"\r\n", (path, z.read("FILE_ID.DIZ"))
        assert z.read("README.TXT").startswith(b"the archive"), path
    unzipped = subprocess.run(["unzip", "-p", path, "FILE_ID.DIZ"], check=True, capture_output=True).stdout
    assert unzipped == text.encode("cp437") + b"\r\n", (path, unzipped)


def trial(n):
    work = make_tempdir()
    try:
        area = lay_out(work)
        # B.ZIP sorts first in the chooser, A.ZIP right below it.
        sessions = {"A.ZIP": (1, f"Trial {n:02d}: this text belongs in A.ZIP only"),
                    "B.ZIP": (0, f"Trial {n:02d}: and this one belongs in B.ZIP"),}
        before = {name: archive_bytes(os.path.join(area, name)) for name in sessions}
        with Tmux([QUELT], cwd=area) as ta, Tmux([QUELT], cwd=area) as tb:
            terminals = {"A.ZIP": ta, "B.ZIP": tb}
            for name, t in terminals.items():
                open_editor(t, sessions[name][0], name)
                t.send("C-PageUp")
                t.send_literal(sessions[name][1])
            for name, t in terminals.items():
                t.wait_for(sessions[name][1])
            for t in terminals.values():
                t.send("F10", pause=0)
            saw_busy = False
            ends = {}
            deadline = time.time() + 60
            while len(ends) < 2 and time.time() < deadline:
                for name, t in terminals.items():
                    if name in ends:
                        continue
                    screen = t.screen()
                    saw_busy = saw_busy or BUSY in screen
                    if "Press any key" in screen or ("Start Program" in screen and "Enter the FILE_ID" not in screen):
                        ends[name] = screen
                time.sleep(0.05)
            assert len(ends) == 2, {name: t.screen() for name, t in terminals.items()}
            assert saw_busy, f"trial {n}: neither session said it waits for the other"
            for name, t in terminals.items():
                # A session that did not insert says so in a line that waits for a key.
                nothing_added = "Press any key" in ends[name]
                if nothing_added:
                    t.send("Enter")
                    t.wait_for("Start Program")
                t.send("e")
                assert t.wait_exit() == 0, t.screen()
                check_archive(os.path.join(area, name), sessions[name][1], before[name], nothing_added)
    finally:
        remove_tree(work)
    return n


def main():
    with concurrent.futures.ThreadPoolExecutor(max_workers=AT_ONCE) as pool:
        done = list(pool.map(trial, range(1, TRIALS + 1)))
    assert done == list(range(1, TRIALS + 1)), done
    print("ok")


if __name__ == "__main__":
    main()
