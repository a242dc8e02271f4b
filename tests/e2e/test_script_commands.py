"""`quelt --insert ARCHIVE [FILE]` and `quelt --show ARCHIVE`, run as a
script runs them: no terminal, the description from a file or standard
input. A table of inputs with the exit code, the line on standard error,
FILE_ID.DIZ as written and the archive as unzip reads it afterwards; a busy
files area is waited for, saying so, and the insert goes on once the other
session has released it."""
import fcntl
import os
import subprocess
import sys

from crafted_zips import Entry, archive_bytes
from harness import dos_path, make_tempdir, remove_tree, write_config
from locales import make_latin1_locale

BIN_DIR = os.path.realpath(sys.argv[1])
QUELT = os.path.join(BIN_DIR, "quelt")
OLD = b"The uploader's text\r\n"
README = Entry("README.TXT", b"a readme\r\n" * 20, deflated=True)
LONG = "word " * 20  # 100 characters: three lines of its own

# (case, arguments after "--insert", standard input, a FILE's bytes or None, locale,
#  exit code, words on standard error, FILE_ID.DIZ afterwards or None for unchanged)
INSERTS = [
    ("UTF-8", ["UPLOAD.ZIP"], "Caf\u00e9 \u2591 r\u00e9sum\u00e9\nline two\n".encode(), None, "C.UTF-8", 0, "",
     b"Caf\x82 \xb0 r\x82sum\x82\r\nline two\r\n"),
    ("CP437 from a file", ["--cp437", "UPLOAD.ZIP", "DESC.TXT"], b"", b"\xb0\xb1\xb2 box\r\nsecond\r\n", "C.UTF-8", 0, "",
     b"\xb0\xb1\xb2 box\r\nsecond\r\n"),
    ("a long line breaks into its own lines", ["UPLOAD.ZIP"], (LONG + "\nnext\n").encode(), None, "C.UTF-8", 0, "",
     b"word word word word word word word word word \r\nword word word word word word word word word \r\n"
     b"word word \r\nnext\r\n"),
    ("too long", ["UPLOAD.ZIP"], "".join(f"line {i}\n" for i in range(1, 12)).encode(), None, "C.UTF-8", 1,
     'from line 11, column 1 on ("line 11") would be lost', None),
    ("too long, cut", ["--cut", "UPLOAD.ZIP"], "".join(f"line {i}\n" for i in range(1, 12)).encode(), None, "C.UTF-8",
     0, 'dropped the text from line 11, column 1 on ("line 11")',
     b"".join(b"line %d\r\n" % i for i in range(1, 11))),
    ("unmappable", ["UPLOAD.ZIP"], "ok\nx \u20ac\n".encode(), None, "C.UTF-8", 1,
     "no CP437 form at line 2, column 3", None),
    ("not UTF-8", ["UPLOAD.ZIP"], b"ok\n\xff\n", None, "C.UTF-8", 1, "is not UTF-8 at line 2, column 1", None),
    ("empty", ["UPLOAD.ZIP"], b"\n\n", None, "C.UTF-8", 1, "the description is empty", None),
    ("missing archive", ["NONE.ZIP"], b"text\n", None, "C.UTF-8", 1, "is no archive; nothing was added", None),
    ("missing file", ["UPLOAD.ZIP", "NOFILE.TXT"], b"", None, "C.UTF-8", 2, "NOFILE.TXT cannot be read", None),
    ("no archive given", [], b"text\n", None, "C.UTF-8", 2, 'an archive must follow "--insert"', None),
    ("FILE_ID.DIZ cannot be written", ["UPLOAD.ZIP"], b"text\n", None, "C.UTF-8", 1,
     "Runtime error 005 at 13F0:011B: FILE_ID.DIZ: access denied (it is a directory)", None),
]


def lay_out(work):
    with open(os.path.join(work, "UPLOAD.ZIP"), "wb") as f:
        f.write(archive_bytes([README, Entry("X.TXT", OLD, central_unicode="FILE_ID.DIZ")]))
    os.symlink(os.path.join(BIN_DIR, "pkzip"), os.path.join(work, "pkzip"))
    write_config(work, dos_path(work), dos_path(work))


LATIN1_ENV = {}  # set in main when this machine can make the locale


def env_for(locale):
    if locale == "latin1":
        return dict(os.environ, TERM="xterm-256color", **LATIN1_ENV)
    return dict(os.environ, LC_ALL=locale, TERM="xterm-256color")


def unzip_p(work):
    return subprocess.run(["unzip", "-p", "UPLOAD.ZIP", "FILE_ID.DIZ"], cwd=work, capture_output=True).stdout


def insert_case(case, args, stdin, file_bytes, locale, code, said, written):
    work = make_tempdir()
    try:
        lay_out(work)
        if case == "FILE_ID.DIZ cannot be written":
            os.mkdir(os.path.join(work, "FILE_ID.DIZ"))
        if file_bytes is not None:
            with open(os.path.join(work, "DESC.TXT"), "wb") as f:
                f.write(file_bytes)
        before = open(os.path.join(work, "UPLOAD.ZIP"), "rb").read()
        r = subprocess.run([QUELT, "--insert", *args], cwd=work, input=stdin, capture_output=True, env=env_for(locale),
                           timeout=60)
        err = r.stderr.decode(errors="replace")
        assert r.returncode == code, (case, r.returncode, err)
        assert said in err, (case, err)
        if code == 0 and not said:
            assert err == "", (case, err)
        elif code != 2:
            assert err.count("\n") == 1, (case, err)  # one line per problem
        diz = os.path.join(work, "FILE_ID.DIZ")
        if written is None:
            assert not os.path.isfile(diz), case
            assert open(os.path.join(work, "UPLOAD.ZIP"), "rb").read() == before, case
            return
        assert open(diz, "rb").read() == written, (case, open(diz, "rb").read())
        assert unzip_p(work) == written, (case, unzip_p(work))
        listed = subprocess.run(["unzip", "-Z1", "UPLOAD.ZIP"], cwd=work, capture_output=True).stdout.decode().split()
        assert listed.count("FILE_ID.DIZ") == 1 and "X.TXT" not in listed, (case, listed)
    finally:
        remove_tree(work)


def busy_area():
    """Another session holds the area: the insert says so on standard error
    and waits, writing nothing, until it is released."""
    work = make_tempdir()
    try:
        lay_out(work)
        before = open(os.path.join(work, "UPLOAD.ZIP"), "rb").read()
        held = os.open(work, os.O_RDONLY | os.O_DIRECTORY)
        fcntl.flock(held, fcntl.LOCK_EX)
        p = subprocess.Popen([QUELT, "--insert", "UPLOAD.ZIP"], cwd=work, stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env_for("C.UTF-8"))
        p.stdin.write(b"waited for\n")
        p.stdin.close()
        line = p.stderr.readline().decode()
        assert "Another session is inserting a description in this area; waiting for it." in line, line
        assert p.poll() is None
        assert not os.path.exists(os.path.join(work, "FILE_ID.DIZ"))
        assert open(os.path.join(work, "UPLOAD.ZIP"), "rb").read() == before
        os.close(held)
        assert p.wait(timeout=60) == 0, p.stderr.read()
        assert unzip_p(work) == b"waited for\r\n"
    finally:
        remove_tree(work)


def refused_by_the_archiver():
    """An archive the archiver refuses: its own line passed on, then QUELT's,
    exit code 1; FILE_ID.DIZ is written as the full-screen run writes it."""
    work = make_tempdir()
    try:
        lay_out(work)
        with open(os.path.join(work, "UPLOAD.ZIP"), "wb") as f:
            f.write(b"not a ZIP archive at all")
        r = subprocess.run([QUELT, "--insert", "UPLOAD.ZIP"], cwd=work, input=b"text\n", capture_output=True,
                           env=env_for("C.UTF-8"), timeout=60)
        err = r.stderr.decode()
        assert r.returncode == 1, (r.returncode, err)
        assert "pkzip: " in err and "PKZIP.EXE ended with exit code" in err, err
        assert open(os.path.join(work, "UPLOAD.ZIP"), "rb").read() == b"not a ZIP archive at all"
        assert open(os.path.join(work, "FILE_ID.DIZ"), "rb").read() == b"text\r\n"
    finally:
        remove_tree(work)


SHOWS = [
    ("a unicode path field", [README, Entry("X.TXT", b"Shown \xb0\r\n", central_unicode="FILE_ID.DIZ")], 0,
     "Shown \u2591\n".encode(), ""),
    ("deflated, ten of twelve lines", [Entry("file_id.diz", b"".join(b"l%d\r\n" % i for i in range(12)), deflated=True)],
     0, "".join(f"l{i}\n" for i in range(10)).encode(), ""),
    ("none", [README], 1, b"", "UPLOAD.ZIP holds no FILE_ID.DIZ"),
    ("encrypted", [Entry("FILE_ID.DIZ", OLD, encrypted=True)], 1, b"", "holds a FILE_ID.DIZ that is encrypted"),
]


def show_case(case, entries, code, out, said):
    work = make_tempdir()
    try:
        with open(os.path.join(work, "UPLOAD.ZIP"), "wb") as f:
            f.write(archive_bytes(entries))
        r = subprocess.run([QUELT, "--show", "UPLOAD.ZIP"], cwd=work, capture_output=True, env=env_for("C.UTF-8"),
                           timeout=60)
        assert (r.returncode, r.stdout) == (code, out), (case, r.returncode, r.stdout, r.stderr)
        assert said in r.stderr.decode(), (case, r.stderr)
    finally:
        remove_tree(work)


LATIN1_INSERTS = [
    ("Latin-1", ["UPLOAD.ZIP"], b"Caf\xe9 cr\xe8me\n", None, "latin1", 0, "", b"Caf\x82 cr\x8ame\r\n"),
    ("Latin-1 without a CP437 form", ["UPLOAD.ZIP"], b"a\nprice \xa4\n", None, "latin1", 1,
     "no CP437 form at line 2, column 7", None),
]


def main():
    locale_dir = make_tempdir()
    try:
        env, why = make_latin1_locale(locale_dir)
        inserts = INSERTS
        if env:
            LATIN1_ENV.update(env)
            inserts = INSERTS + LATIN1_INSERTS
        else:
            print("the Latin-1 rows are left out:", why)
        for c in inserts:
            insert_case(*c)
    finally:
        remove_tree(locale_dir)
    busy_area()
    refused_by_the_archiver()
    for c in SHOWS:
        show_case(*c)
    return f"ok: {len(inserts)} inserts, a busy area, a refusing archiver, {len(SHOWS)} shows"


if __name__ == "__main__":
    print(main())
