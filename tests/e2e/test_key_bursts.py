"""A burst of arrow keys (150 times Down and Up in one send-keys call, with
the key click on after the instructions were shown) leaves FILE_ID.DIZ in
the editor, the choice in the archive chooser and QUELT.CFG on the
configuration form exactly as the same keys sent one by one leave them: no
arrow key turns into ESC and text. Results are read back with unzip, cmp and
Python's zipfile."""
import os
import subprocess
import sys
import unittest
import zipfile
from concurrent.futures import ThreadPoolExecutor

import harness
from harness import Tmux, dos_path, make_tempdir, remove_tree, write_config

BIN_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../build/bin"))
BURST = ["Down", "Up"] * 150
ARCHIVES = ["A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"]
INSTRUCTIONS = "QUELT Version 1.02 Instructions"


def lay_out(work):
    for name in ARCHIVES:
        with zipfile.ZipFile(os.path.join(work, name), "w") as z:
            z.writestr("PROGRAM.TXT", name + "\r\n")
    archiver = os.path.join(work, "BIN")
    os.mkdir(archiver)
    os.symlink(os.path.join(BIN_DIR, "pkzip"), os.path.join(archiver, "pkzip"))
    # A fifth line that a save does not write back, so a save that never
    # happened shows.
    write_config(work, dos_path(work), dos_path(archiver), extra=["not saved yet"])


def send(t, keys, burst):
    if burst:
        t.send_burst(*keys)
    else:
        t.send(*keys, pause=0.01)


def with_click_on(t):
    """The instructions switch the key click on for the rest of the run."""
    t.wait_for("Main Menu")
    t.send("i")
    t.wait_for(INSTRUCTIONS)
    t.send("Escape")
    t.wait_for("Start Program")


def editor(t, burst):
    t.send("s")
    t.wait_for("A.ZIP")
    t.send("Enter")
    t.wait_for("Enter the FILE_ID.DIZ Text for File")
    send(t, BURST, burst)
    t.send("F10")


def chooser(t, burst):
    t.send("s")
    t.wait_for("D.ZIP")
    send(t, BURST + ["Down", "Down"], burst)
    t.send("Enter")
    t.wait_for("Enter the FILE_ID.DIZ Text for File")
    t.send("F10")


def configuration(t, burst):
    t.send("c")
    t.wait_for("Configuration Screen")
    send(t, BURST, burst)
    t.send("F10")


def journey(screen, burst):
    """Runs one screen's journey and returns what it left behind."""
    work = make_tempdir()
    try:
        lay_out(work)
        with Tmux([os.path.join(BIN_DIR, "quelt")], cwd=work) as t:
            with_click_on(t)
            screen(t, burst)
            t.wait_for("Main Menu", timeout=60)
            t.send("e")
            status = t.wait_exit(timeout=60)
        left = {"exit": status}
        diz = os.path.join(work, "FILE_ID.DIZ")
        left["FILE_ID.DIZ"] = None
        if os.path.exists(diz):
            with open(diz, "rb") as f:
                left["FILE_ID.DIZ"] = f.read()
        # The journeys run in directories of their own: their names aside.
        with open(os.path.join(work, "QUELT.CFG"), "rb") as f:
            left["QUELT.CFG"] = f.read().replace(dos_path(work).encode(), b"WORK")
        for name in ARCHIVES:
            path = os.path.join(work, name)
            subprocess.run(["unzip", "-tq", path], check=True, capture_output=True)
            with zipfile.ZipFile(path) as z:
                left[name] = z.read("FILE_ID.DIZ") if "FILE_ID.DIZ" in z.namelist() else None
        if left["FILE_ID.DIZ"] is not None:
            inside = [left[n] for n in ARCHIVES if left[n] is not None]
            for data in inside:
                cmp = subprocess.run(["cmp", "-", diz], input=data)
                assert cmp.returncode == 0, "the archive's FILE_ID.DIZ differs from the file"
        return left
    finally:
        remove_tree(work)


class KeyBursts(unittest.TestCase):
    def test_a_burst_leaves_what_the_same_keys_one_by_one_leave(self):
        screens = {"editor": editor, "chooser": chooser, "configuration": configuration}
        with ThreadPoolExecutor(max_workers=6) as pool:
            runs = {(name, burst): pool.submit(journey, screen, burst)
                    for name, screen in screens.items() for burst in (False, True)}
            results = {key: run.result() for key, run in runs.items()}
        default_line = b"Compose your FILE_ID.DIZ text here.\r\n"
        for name in screens:
            with self.subTest(screen=name):
                one_by_one, burst = results[(name, False)], results[(name, True)]
                self.assertEqual(burst, one_by_one)
                self.assertEqual(burst["exit"], 0)
        # What the keys one by one leave, seen independently: the arrow keys
        # moved nothing in the editor, the chooser's two extra Downs chose
        # another archive than Enter at once, and the form was saved.
        def chosen(run):
            return [n for n in ARCHIVES if run[n] is not None]
        editor_run = results[("editor", False)]
        self.assertEqual(editor_run["FILE_ID.DIZ"], default_line)
        self.assertEqual(len(chosen(editor_run)), 1)
        self.assertEqual(editor_run[chosen(editor_run)[0]], default_line)
        chooser_run = results[("chooser", False)]
        self.assertEqual(len(chosen(chooser_run)), 1)
        self.assertNotEqual(chosen(chooser_run), chosen(editor_run))
        config_run = results[("configuration", False)]
        self.assertEqual(config_run["QUELT.CFG"], b"WORK\r\nWORK\\BIN\r\nN\r\nN\r\n")


if __name__ == "__main__":
    unittest.main()
