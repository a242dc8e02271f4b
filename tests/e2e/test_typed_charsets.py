"""Keys typed as single bytes reach FILE_ID.DIZ as CP437: on a PC terminal
type the byte 0xB0 (░) is stored as 0xB0; in a Latin-1 locale é, typed as
0xE9, is stored as CP437's é, 0x82. The program runs on a pseudo-terminal
of the test's own (tmux would read the bytes it shows as UTF-8); the result
is checked in the file and in the archive with unzip."""
import os
import subprocess
import sys
import zipfile

from harness import dos_path, make_tempdir, remove_tree, write_config
from locales import make_latin1_locale
from pty_session import PtySession

LINE_ONE = b"Compose your FILE_ID.DIZ text here."


def type_first_character(bin_dir, work, term, env, typed):
    """Starts QUELT, chooses the archive, types Z, the bytes and Y over the
    start of line 1 (the editor starts in overtype) and ends with F10; the
    FILE_ID.DIZ it wrote. Each key waits for the program to show the one
    before it."""
    with PtySession([os.path.join(bin_dir, "quelt")], work, dict(env, TERM=term)) as s:
        s.read_until(b"Main Menu")
        s.type(b"\r")
        s.read_until(b"TEST.ZIP")
        s.type(b"\r")
        s.read_until(b"Compose your FILE_ID.DIZ text here.")
        for key in (b"Z", typed + b"Y"):
            shown = len(s.output)
            s.type(key)
            while b"Y" not in s.output[shown:] and b"Z" not in s.output[shown:]:
                s.read_until(b"", timeout=5)
        shown = len(s.output)
        s.type(b"\x1b[21~")  # F10
        while b"Main Menu" not in s.output[shown:]:
            s.read_until(b"", timeout=20)
    with open(os.path.join(work, "FILE_ID.DIZ"), "rb") as f:
        return f.read()


def main(bin_dir):
    bin_dir = os.path.abspath(bin_dir)
    work = make_tempdir()
    skipped = []
    try:
        with zipfile.ZipFile(os.path.join(work, "test.zip"), "w") as z:
            z.writestr("README.TXT", "hello\r\n")
        os.symlink(os.path.join(bin_dir, "pkzip"), os.path.join(work, "pkzip"))
        write_config(work, dos_path(work), dos_path(work))
        locale_dir = os.path.join(work, "locale")
        os.mkdir(locale_dir)
        latin1_env, reason = make_latin1_locale(locale_dir)

        cases = [("pcansi-25", {"LC_ALL": "C.UTF-8"}, b"\xb0", b"\xb0")]
        if latin1_env:
            cases.append(("xterm-256color", latin1_env, b"\xe9", b"\x82"))
        else:
            skipped.append("Latin-1 locale skipped: " + reason)
        for term, env, typed, stored in cases:
            written = type_first_character(bin_dir, work, term, env, typed)
            want = b"Z" + stored + b"Y" + LINE_ONE[3:] + b"\r\n"
            assert written == want, (term, written, want)
            in_zip = subprocess.run(["unzip", "-p", os.path.join(work, "test.zip"), "FILE_ID.DIZ"], check=True,
                                    capture_output=True).stdout
            assert in_zip == want, (term, in_zip, want)
            os.remove(os.path.join(work, "FILE_ID.DIZ"))
        return "ok" + "".join("; " + s for s in skipped)
    finally:
        remove_tree(work)


if __name__ == "__main__":
    print(main(sys.argv[1]))
