"""What reaches the editor as text is only what was typed as text: the CP437
graphics whose codes are the control keys' (♪ 13 Enter, ← 27 ESC, ◘ 8
Backspace) typed or pasted in UTF-8, overlong UTF-8 forms of ESC, the
terminal's own replies (an OSC colour report, a DCS setting report) and an
8-bit CSI leave the text and the editing as they were; FILE_ID.DIZ holds
the letters typed among them and nothing else."""
import os
import sys
import unittest
import zipfile

from harness import Tmux, dos_path, make_tempdir, open_editor, remove_tree, write_config

BIN_DIR = os.path.abspath(sys.argv.pop(1) if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../build/bin"))
LINE_ONE = "Compose your FILE_ID.DIZ text here."


class TypedControls(unittest.TestCase):
    def test_control_glyphs_replies_and_overlong_forms_are_not_keys(self):
        work = make_tempdir()
        try:
            with zipfile.ZipFile(os.path.join(work, "TEST.ZIP"), "w") as z:
                z.writestr("README.TXT", "hello\r\n")
            os.symlink(os.path.join(BIN_DIR, "pkzip"), os.path.join(work, "pkzip"))
            write_config(work, dos_path(work), dos_path(work))
            with Tmux([os.path.join(BIN_DIR, "quelt")], cwd=work) as t:
                t.wait_for("Main Menu")
                open_editor(t, "TEST.ZIP")
                t.wait_for(LINE_ONE)
                # Overtype: each letter replaces one of line 1.
                t.send("a")
                t.send_literal("\u266a")  # ♪, CP437 13
                t.send("b")
                t.send_literal("\u2190")  # ←, CP437 27
                t.send("c")
                t.send_literal("\u25d8")  # ◘, CP437 8
                t.send("d")
                t.send_raw(b"\x1b]11;rgb:0000/0000/0000\x1b\\")
                t.send("e")
                t.send_raw(b"\x1bP1$r0m\x1b\\")
                t.send_raw(b"\xe0\x80\x9b\xe0\x80\x8d")
                t.send("f")
                t.send_raw(b"\xc2\x9b?62;c")
                t.send("g")
                t.wait_for("abcdefg your FILE_ID.DIZ")
                t.send("F10")
                t.wait_for("Main Menu", timeout=60)
                t.send("e")
                self.assertEqual(t.wait_exit(), 0)
            with open(os.path.join(work, "FILE_ID.DIZ"), "rb") as f:
                self.assertEqual(f.read(), b"abcdefg" + LINE_ONE[7:].encode() + b"\r\n")
        finally:
            remove_tree(work)


if __name__ == "__main__":
    unittest.main()
