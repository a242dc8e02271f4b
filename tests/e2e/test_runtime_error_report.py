"""A failed save ends QUELT with the run-time error report on a terminal that
is handed back first: a ProgramPath naming no directory stops the
configuration screen's save with error 3, and a read-only FILE_ID.DIZ stops
Start with error 5. The old files stay as they were."""
import os
import stat
import sys

from harness import Tmux, make_tempdir, pass_missing_archiver_line, remove_tree, write_config


def missing_program_path(bin_dir, program_path="C:\\NOWHERE"):
    """Configure with a ProgramPath that names no directory: F10 ends QUELT
    with error 3, and the QUELT.CFG that was there is untouched. The line
    in words names the path as it was typed, in the terminal's character
    set (UTF-8 here), whatever characters it holds."""
    work = make_tempdir()
    try:
        cfg = write_config(work, "C:\\", "C:\\")
        with open(cfg, "rb") as f:
            old = f.read()
        # The report and the line in words under it stand on the handed-back
        # screen, where standard output goes.
        with Tmux([os.path.join(bin_dir, "quelt")], cwd=work) as t:
            t.wait_for("Start Program")
            t.send("c")
            t.wait_for("Configuration Screen")
            t.send("M-d")  # Alt-D empties the field
            t.send_literal(program_path)
            t.send("F10")
            code = t.wait_exit()
            screen = t.screen()
        assert code == 3, f"exit code {code}; screen:\n{screen}"
        lines = [l.rstrip() for l in screen.split("\n")]
        at = next(i for i, l in enumerate(lines) if l.startswith("Runtime error"))
        assert lines[at].startswith("Runtime error 003 at ") and lines[at].endswith("."), lines
        assert lines[at + 1] == program_path + "\\QUELT.CFG: no such directory (creating it)", lines
        with open(cfg, "rb") as f:
            assert f.read() == old, "the old QUELT.CFG changed"
        assert sorted(os.listdir(work)) == ["QUELT.CFG"], os.listdir(work)
    finally:
        remove_tree(work)


def main(bin_dir):
    missing_program_path(bin_dir)
    missing_program_path(bin_dir, "C:\\\u00e9\u2591")  # CP437 130 and 176
    work = make_tempdir()
    try:
        diz = os.path.join(work, "FILE_ID.DIZ")
        old = b"old description\r\n\xb0\xb1\xb2\r\n"
        with open(diz, "wb") as f:
            f.write(old)
        os.chmod(diz, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
        # A configuration in the current directory, so Start goes straight to
        # the chooser.
        write_config(work, "C:\\", "C:\\")

        with Tmux([os.path.join(bin_dir, "quelt")], cwd=work) as t:
            t.wait_for("Start Program")
            t.send("Enter")  # Start is the highlighted row
            # No archiver in C:\\: one line says so, a key goes on.
            screen = pass_missing_archiver_line(t)
            assert "C:\\\\PKZIP.EXE is missing (QUELT.CFG here): mend it in Configure" in screen, screen
            t.wait_for("Press ESC to Quit")
            t.send("Escape")  # leave the chooser: the description is saved next
            code = t.wait_exit()
            screen = t.screen()
            assert code == 5, f"exit code {code}; screen:\n{screen}"
            assert "Runtime error 005 at 13F0:011B." in screen, screen
            # The terminal is the shell's again: normal screen, cursor shown,
            # no mouse reporting.
            flags = t._tmux("display-message", "-p", "-t", t.name,
                            "#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_button_flag}").stdout.split()
            assert flags == ["0", "1", "0", "0"], flags
            # The report line stands alone, starting in the first column.
            lines = screen.split("\n")
            at = next(i for i, l in enumerate(lines) if "Runtime error" in l)
            assert lines[at].startswith("Runtime error 005"), repr(lines[at])
            # Under it, in words, what failed and on which file.
            assert lines[at + 1] == "FILE_ID.DIZ: access denied (it is read-only)", repr(lines[at + 1])

        with open(diz, "rb") as f:
            assert f.read() == old, "the old FILE_ID.DIZ changed"
        left = sorted(os.listdir(work))
        assert left == ["FILE_ID.DIZ", "QUELT.CFG"], left
        return "ok"
    finally:
        os.chmod(work, 0o755)
        remove_tree(work)


if __name__ == "__main__":
    print(main(sys.argv[1]))
