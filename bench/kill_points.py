#!/usr/bin/env python3
"""The archiver killed before each of its system calls, on twenty kinds of
archive, each killed state judged by four independent readers (not a test:
it makes thousands of runs, a minute or more on a busy machine, and prints
a table).

  python3 bench/kill_points.py PKZIP [--as-quelt] [--jobs N] [--kinds REGEX] [--kills N]

PKZIP is the archiver binary to measure (build/bin/pkzip, or an older
build's, so two builds can be compared), or the directory that holds it. For each kind the archive is made
(by Info-ZIP zip, 7-Zip, libarchive, Python's zipfile or byte by byte), then
`PKZIP -a TEST.ZIP FILE_ID.DIZ` is run once under ptrace to count the system
calls it enters after its exec, and once more to check that the count holds.
Then for each call N a fresh copy of the case is made and the archiver is
run again and killed (SIGKILL) as it enters its N-th call, so the call is
never made: every moment between two calls at which another program could
see the files. After each kill unzip (-t, -Z1, -p), 7-Zip (t, l, x -so),
bsdtar (-t, -xO) and Python's zipfile (testzip, namelist, read) read the
archive; each reader's view (its verdict, the names and the bytes of every
entry) is compared with its view of the archive before the run (old) and of
the archive an uninterrupted run makes (new): old, new, other (readable, but
neither), or unreadable (the reader's test fails). The bytes themselves are
compared too (old, new, or in between). Then each killed case gets one
more whole run, which must make the new archive byte for byte where the
kill left anything else ("next run new") and leave nothing beside the
archive ("left by kill/after next run": kills that left a file beside it,
and cases where one was still there after the next run); "descriptions" is how many entries unzip
lists as FILE_ID.DIZ after a whole run. Lines after the table name each
killed state that was neither the old nor the new archive to a reader; the
exit status is 1 if any was unreadable or not mended by the next run.

--as-quelt passes the archive's and FILE_ID.DIZ's identities as QUELT does
when it runs the archiver (by default it runs as by hand, without them).
--jobs N runs N kills at a time (default 6), --kinds REGEX measures only
the kinds whose names match, --kills N kills at N calls spread evenly from
the first to the last instead of at every call. Readers are deterministic,
so a killed state whose bytes were read already is not read again.
Runs as any user; needs zip, 7z, bsdtar and unzip on PATH."""
import argparse
import concurrent.futures
import ctypes
import hashlib
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from crafted_zips import Entry, archive_bytes  # noqa: E402

README = b"".join(b"line %d of a readme\r\n" % i for i in range(200))
DATA = bytes((i * 7919 + (i >> 3)) & 0xFF for i in range(3000))
OLD_DIZ = b"an old description\r\n"
NEW_DIZ = b"The new description\r\nin two lines\r\n"
STUB = b"MZ self-extractor stub " * 200
PASSWORD = "secret"  # the encrypted kind's; given to every reader, harmless elsewhere
STAMP = (2024, 1, 2, 3, 4, 6)
ARCHIVE = "TEST.ZIP"
READERS = ["unzip", "7z", "bsdtar", "python"]
CLASSES = ["old", "new", "other", "unreadable"]

# ---------------------------------------------------------------- the kinds


def run(args, cwd=None):
    return subprocess.run(args, cwd=cwd, capture_output=True, stdin=subprocess.DEVNULL)


def python_zip(path, entries, method=zipfile.ZIP_DEFLATED, comment=b""):
    with zipfile.ZipFile(path, "w", method) as z:
        for name, data in entries:
            with z.open(zipfile.ZipInfo(name, STAMP), "w") as f:
                f.write(data)
        z.comment = comment


def sources(work, entries):
    src = os.path.join(work, "src")
    os.makedirs(src, exist_ok=True)
    for name, data in entries:
        with open(os.path.join(src, name), "wb") as f:
            f.write(data)
        os.utime(os.path.join(src, name), (1704164646, 1704164646))
    return src


def checked(result):
    if result.returncode != 0:
        raise RuntimeError(f"making the archive failed: {result.args}: {result.stderr.decode(errors='replace')}")


def by_zip(entries, *options):
    def make(path, work):
        checked(run(["zip", "-q", "-X", *options, path] + [n for n, _ in entries], cwd=sources(work, entries)))
    return make


def by_zip_to_a_pipe(entries):
    # Written to a pipe (not to a file, which it could seek in), zip puts
    # each entry's sizes in a data descriptor after its data.
    def make(path, work):
        with open(path, "wb") as out:
            zipper = subprocess.Popen(["zip", "-q", "-X", "-"] + [n for n, _ in entries], cwd=sources(work, entries),
                                      stdout=subprocess.PIPE)
            shutil.copyfileobj(zipper.stdout, out)
            if zipper.wait() != 0:
                raise RuntimeError("zip to a pipe failed")
    return make


def by_7z(entries):
    def make(path, work):
        src = sources(work, entries)
        for name, _ in entries:  # one call per name keeps the order
            checked(run(["7z", "a", "-tzip", "-bd", "-bso0", path, name], cwd=src))
    return make


def by_libarchive(entries):
    def make(path, work):
        checked(run(["bsdtar", "--format", "zip", "-cf", path] + [n for n, _ in entries], cwd=sources(work, entries)))
    return make


def by_zip_encrypted(entries):
    # The entries around the description are encrypted (ZipCrypto), the
    # description is not.
    def make(path, work):
        src = sources(work, entries)
        for name, _ in entries:
            password = [] if name == "FILE_ID.DIZ" else ["-P", PASSWORD]
            checked(run(["zip", "-q", "-X"] + password + [path, name], cwd=src))
    return make


def by_python(entries, **options):
    return lambda path, work: python_zip(path, entries, **options)


def self_extracting(entries):
    def make(path, work):
        python_zip(path, entries)
        with open(path, "rb") as f:
            body = f.read()
        with open(path, "wb") as f:
            f.write(STUB + body)
        checked(run(["zip", "-q", "-A", path]))  # offsets fixed for the stub
    return make


def byte_by_byte(entries):
    def make(path, work):
        with open(path, "wb") as f:
            f.write(archive_bytes(entries))
    return make


MIDDLE = [("DATA.BIN", DATA), ("FILE_ID.DIZ", OLD_DIZ), ("README.TXT", README)]
MANY = [("DIR/FILE%05d.TXT" % i, b"x" * (i % 7)) for i in range(65600)]
MANY.insert(32800, ("FILE_ID.DIZ", OLD_DIZ))

# name: (maker, reach, what the made archive must show to be of its kind).
# reach: "name" (the archive by its own name), "symlink" (a symbolic link to
# store/REAL.ZIP), "hard link" (a second name, LINK.ZIP).
KINDS = {
    "infozip": (by_zip(MIDDLE), "name", None),
    "infozip-streamed": (by_zip_to_a_pipe(MIDDLE), "name", lambda z, b: all(i.flag_bits & 8 for i in z.infolist())),
    "7zip": (by_7z(MIDDLE), "name", None),
    "libarchive": (by_libarchive(MIDDLE), "name", None),
    "python-stored": (by_python(MIDDLE, method=zipfile.ZIP_STORED), "name", None),
    "zip64": (by_zip(MIDDLE, "-fz"), "name", lambda z, b: b"PK\x06\x06" in b),  # Zip64 end record and fields
    "no-description": (by_python([MIDDLE[0], MIDDLE[2]]), "name", None),
    "description-first": (by_python([MIDDLE[1], MIDDLE[0], MIDDLE[2]]), "name", None),
    "description-last": (by_python([MIDDLE[0], MIDDLE[2], MIDDLE[1]]), "name", None),
    "lower-case-name": (by_python([MIDDLE[0], ("file_id.diz", OLD_DIZ), MIDDLE[2]]), "name", None),
    "no-entries": (by_python([]), "name", lambda z, b: not z.infolist()),
    "comment": (by_python(MIDDLE, comment=b"An archive comment, kept as it is"), "name", None),
    "comment-20000": (by_python(MIDDLE, comment=b"A long comment. " * 1250), "name", None),
    "comment-65535": (by_python(MIDDLE, comment=bytes(i % 251 for i in range(65535))), "name", None),
    "self-extracting": (self_extracting(MIDDLE), "name", lambda z, b: b.startswith(STUB)),
    "encrypted": (by_zip_encrypted(MIDDLE), "name", lambda z, b: sum(i.flag_bits & 1 for i in z.infolist()) == 2),
    "entries-65600": (by_python(MANY), "name", lambda z, b: len(z.infolist()) == 65601),
    "unicode-path-alias": (byte_by_byte([
        Entry("DATA.BIN", DATA), Entry("X.TXT", OLD_DIZ, central_unicode="FILE_ID.DIZ", local_unicode="FILE_ID.DIZ"),
        Entry("README.TXT", README, deflated=True)]), "name", None),
    "symlinked": (by_python(MIDDLE), "symlink", None),
    "hard-linked": (by_python(MIDDLE), "hard link", None),
}


def make_kind(name, work):
    """The archive of a kind as made, in `work`: its path."""
    maker, _, shows = KINDS[name]
    path = os.path.join(work, "MADE.ZIP")
    maker(path, work)
    with open(path, "rb") as f, zipfile.ZipFile(path) as z:
        z.setpassword(PASSWORD.encode())
        if z.testzip() is not None or (shows is not None and not shows(z, f.read())):
            raise RuntimeError(f"the archive made for {name} is not of its kind")
    return path


def place(case_dir, made, reach):
    """A fresh case: the archive as made, reached as the kind says, and the
    new FILE_ID.DIZ beside it."""
    if reach == "symlink":
        os.makedirs(os.path.join(case_dir, "store"))
        shutil.copyfile(made, os.path.join(case_dir, "store", "REAL.ZIP"))
        os.symlink("store/REAL.ZIP", os.path.join(case_dir, ARCHIVE))
    else:
        shutil.copyfile(made, os.path.join(case_dir, ARCHIVE))
        if reach == "hard link":
            os.link(os.path.join(case_dir, ARCHIVE), os.path.join(case_dir, "LINK.ZIP"))
    diz = os.path.join(case_dir, "FILE_ID.DIZ")
    with open(diz, "wb") as f:
        f.write(NEW_DIZ)
    os.utime(diz, (1735787046, 1735787046))


# ------------------------------------------------------- the traced archiver

libc = ctypes.CDLL(None, use_errno=True)
libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
libc.ptrace.restype = ctypes.c_long
PTRACE_TRACEME, PTRACE_SYSCALL, PTRACE_SETOPTIONS, PTRACE_GET_SYSCALL_INFO = 0, 24, 0x4200, 0x420E
PTRACE_O_TRACESYSGOOD, PTRACE_O_TRACEEXEC, PTRACE_O_EXITKILL = 0x1, 0x10, 0x100000
PTRACE_EVENT_EXEC = 4
SYSCALL_INFO_ENTRY = 1


def archiver_env(case_dir, as_quelt):
    """As run by hand: none of the variables QUELT passes; or, as QUELT runs
    it, the identities (device:inode) of the archive and of FILE_ID.DIZ. A
    sanitized build's leak check would stop its threads through ptrace,
    which a traced program cannot do."""
    env = {k: v for k, v in os.environ.items() if not k.startswith("QUELT_")}
    env["ASAN_OPTIONS"] = (env["ASAN_OPTIONS"] + ":" if "ASAN_OPTIONS" in env else "") + "detect_leaks=0"
    if as_quelt:
        archive = os.stat(os.path.join(case_dir, ARCHIVE))
        diz = os.lstat(os.path.join(case_dir, "FILE_ID.DIZ"))
        env["QUELT_ARCHIVE_IDENTITY"] = f"{archive.st_dev}:{archive.st_ino}"
        env["QUELT_DESCRIPTION_IDENTITY"] = f"{diz.st_dev}:{diz.st_ino}"
    return env


def syscall_names():
    names = {}
    try:
        with open("/usr/include/x86_64-linux-gnu/asm/unistd_64.h") as f:
            for m in re.finditer(r"#define __NR_(\w+) (\d+)", f.read()):
                names[int(m.group(2))] = m.group(1)
    except OSError:
        pass
    return names


SYSCALL_NAMES = syscall_names()


def traced_run(pkzip, case_dir, kill_at, as_quelt):
    """Runs the archiver in case_dir, killing it as it enters its kill_at-th
    system call after its exec (0: never). Returns (killed, calls entered,
    the name of the call it was killed entering)."""
    argv = [pkzip, "-a", ARCHIVE, "FILE_ID.DIZ"]
    env = archiver_env(case_dir, as_quelt)
    pid = os.fork()
    if pid == 0:
        try:
            null = os.open(os.devnull, os.O_RDWR)
            for fd in (0, 1, 2):
                os.dup2(null, fd)
            os.chdir(case_dir)
            libc.ptrace(PTRACE_TRACEME, 0, None, None)
            os.kill(os.getpid(), signal.SIGSTOP)
            os.execve(pkzip, argv, env)
        finally:
            os._exit(127)
    _, status = os.waitpid(pid, 0)  # stopped before the exec
    libc.ptrace(PTRACE_SETOPTIONS, pid, None,
                ctypes.c_void_p(PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL))
    info = ctypes.create_string_buffer(128)
    execed, deliver, calls, killed, call = False, 0, 0, False, ""
    while True:
        libc.ptrace(PTRACE_SYSCALL, pid, None, ctypes.c_void_p(deliver))
        deliver = 0
        _, status = os.waitpid(pid, 0)
        if os.WIFEXITED(status) or os.WIFSIGNALED(status):
            break
        sig = os.WSTOPSIG(status)
        if sig == signal.SIGTRAP | 0x80:
            if not execed:
                continue
            libc.ptrace(PTRACE_GET_SYSCALL_INFO, pid, ctypes.c_void_p(len(info)), info)
            if info.raw[0] != SYSCALL_INFO_ENTRY:
                continue
            calls += 1
            if calls == kill_at:
                nr = struct.unpack_from("<Q", info.raw, 24)[0]
                call = SYSCALL_NAMES.get(nr, f"#{nr}")
                os.kill(pid, signal.SIGKILL)
                _, status = os.waitpid(pid, 0)
                killed = os.WIFSIGNALED(status) and os.WTERMSIG(status) == signal.SIGKILL
                break
        elif sig == signal.SIGTRAP and (status >> 16) == PTRACE_EVENT_EXEC:
            execed = True
        elif sig != signal.SIGTRAP:
            deliver = sig  # the archiver's own signals go on to it
    if not execed:
        raise RuntimeError(f"{pkzip} never started")
    return killed, calls, call


# ------------------------------------------------------------- the readers


def digest(*parts):
    return hashlib.sha256(repr(parts).encode()).hexdigest()[:16]


def seven_zip_said(out):
    return sorted({l.strip() for l in out.decode(errors="replace").splitlines()
                   if ("warn" in l.lower() or "error" in l.lower() or "data after" in l) and ARCHIVE not in l})


class View:
    """An archive as one reader sees it: whether its test passes, its
    verdict (exit code and warnings) and the entries (names and bytes) it
    gives, the last two as digests."""

    def __init__(self, readable, verdict, names, data):
        self.readable = readable
        self.verdict = digest(verdict)
        self.entries = digest(names, hashlib.sha256(data).hexdigest())
        self.descriptions = sum(n.strip().upper().lstrip("./") == "FILE_ID.DIZ" for n in names)

    def __eq__(self, other):
        return (self.readable, self.verdict, self.entries) == (other.readable, other.verdict, other.entries)


def read_with(reader, case_dir):
    """The archive in case_dir as one reader sees it: its test, the names it
    lists and the bytes it extracts (every entry, in its order)."""
    def go(*args):
        return run(list(args), cwd=case_dir)

    if reader == "unzip":
        test = go("unzip", "-tqq", "-P", PASSWORD, ARCHIVE)
        names = go("unzip", "-Z1", ARCHIVE).stdout.decode(errors="replace").splitlines()
        data = go("unzip", "-p", "-P", PASSWORD, ARCHIVE).stdout
        return View(test.returncode in (0, 1), test.returncode, names, data)
    if reader == "7z":
        test = go("7z", "t", "-bd", "-p" + PASSWORD, ARCHIVE)
        listing = go("7z", "l", "-slt", "-bd", ARCHIVE).stdout.decode(errors="replace")
        names = [l[7:] for l in listing.splitlines() if l.startswith("Path = ") and l[7:] != ARCHIVE]
        data = go("7z", "x", "-so", "-bd", "-p" + PASSWORD, ARCHIVE).stdout
        return View(test.returncode in (0, 1), (test.returncode, seven_zip_said(test.stdout + test.stderr)), names,
                    data)
    if reader == "bsdtar":
        # bsdtar lists from the local headers; only extracting checks the data.
        listing = go("bsdtar", "-tf", ARCHIVE)
        data = go("bsdtar", "--passphrase", PASSWORD, "-xOf", ARCHIVE)
        return View(listing.returncode == 0 and data.returncode == 0, (listing.returncode, data.returncode),
                    listing.stdout.decode(errors="replace").splitlines(), data.stdout)
    if reader == "python":
        try:
            with zipfile.ZipFile(os.path.join(case_dir, ARCHIVE)) as z:
                z.setpassword(PASSWORD.encode())
                bad = z.testzip()
                return View(bad is None, bad, z.namelist(), b"".join(z.read(i) for i in z.infolist()))
        except Exception as e:  # any failure to read is the reader's verdict
            return View(False, (type(e).__name__, str(e)), [], b"")
    raise ValueError(reader)


def read_all(case_dir):
    return {r: read_with(r, case_dir) for r in READERS}


# --------------------------------------------------------------- the kills

_seen = {}  # (kind, sha256 of the bytes) -> what the readers made of them, per worker


def archive_bytes_of(case_dir):
    with open(os.path.join(case_dir, ARCHIVE), "rb") as f:
        return f.read()


def sha_of(case_dir):
    return hashlib.sha256(archive_bytes_of(case_dir)).hexdigest()


def judged(view, old, new):
    """(class, what an "other" view shows)."""
    if view == old:
        return "old", ""
    if view == new:
        return "new", ""
    if not view.readable:
        return "unreadable", ""
    like = "the old entries" if view.entries == old.entries else \
        "the new entries" if view.entries == new.entries else "other entries"
    return "other", f"{like}, another verdict" if like != "other entries" else like


def left_beside(case_dir, reach):
    """The files in the archive's directory that are not the case's own."""
    if reach == "symlink":
        return sorted(set(os.listdir(os.path.join(case_dir, "store"))) - {"REAL.ZIP"})
    return sorted(set(os.listdir(case_dir)) - {ARCHIVE, "FILE_ID.DIZ", "LINK.ZIP"})


def one_kill(pkzip, as_quelt, kind, made, kill_at, old, new):
    """Kills a fresh case's run at its kill_at-th call and judges what is
    left, then lets the archiver run again on it: (kill_at, call, killed,
    'old'|'new'|'between', {reader: (class, detail)}, the next run made the
    new archive, what the kill left beside the archive, what is left after
    the next run)."""
    case_dir = tempfile.mkdtemp(prefix="kill-points-")
    try:
        place(case_dir, made, KINDS[kind][1])
        killed, _, call = traced_run(pkzip, case_dir, kill_at, as_quelt)
        now = sha_of(case_dir)
        state = "old" if now == old["sha"] else "new" if now == new["sha"] else "between"
        key = (kind, now)
        if key not in _seen:
            _seen[key] = read_all(case_dir)
        verdicts = {r: judged(view, old["views"][r], new["views"][r]) for r, view in _seen[key].items()}
        left_by_kill = left_beside(case_dir, KINDS[kind][1])
        traced_run(pkzip, case_dir, 0, as_quelt)
        # A run on the new archive replaces the description once more: its
        # bytes differ, rightly.
        mended = state == "new" or sha_of(case_dir) == new["sha"]
        return kill_at, call, killed, state, verdicts, mended, left_by_kill, left_beside(case_dir, KINDS[kind][1])
    finally:
        shutil.rmtree(case_dir, ignore_errors=True)


def measure_kind(pkzip, as_quelt, kind, pool, kills_wanted, log):
    work = tempfile.mkdtemp(prefix="kill-points-kind-")
    try:
        made = make_kind(kind, work)
        reference = os.path.join(work, "reference")
        os.mkdir(reference)
        place(reference, made, KINDS[kind][1])
        old = {"sha": sha_of(reference), "views": read_all(reference)}
        _, calls, _ = traced_run(pkzip, reference, 0, as_quelt)
        new = {"sha": sha_of(reference), "views": read_all(reference)}
        for r in READERS:
            if not old["views"][r].readable:
                log(f"  {kind}: {r} cannot read the archive as made")
            if not new["views"][r].readable:
                log(f"  {kind}: {r} cannot read the archive an uninterrupted run makes")
        again = os.path.join(work, "again")
        os.mkdir(again)
        place(again, made, KINDS[kind][1])
        _, calls_again, _ = traced_run(pkzip, again, 0, as_quelt)
        if calls_again != calls or sha_of(again) != new["sha"]:
            log(f"  {kind}: a second run made {calls_again} calls (the first {calls}) "
                f"{'and the same' if sha_of(again) == new['sha'] else 'and another'} archive")
        points = range(1, calls + 1) if not kills_wanted or kills_wanted >= calls else \
            sorted({i * calls // kills_wanted for i in range(1, kills_wanted + 1)})
        n = len(points)
        results = list(pool.map(one_kill, [pkzip] * n, [as_quelt] * n, [kind] * n, [made] * n, points, [old] * n,
                                 [new] * n))
        row = {"kind": kind, "calls": calls, "kills": sum(r[2] for r in results), "tried": len(results),
               "descriptions": new["views"]["unzip"].descriptions, "repaired": sum(r[5] for r in results),
               "left": sum(bool(r[6]) for r in results), "stayed": sum(bool(r[7]) for r in results),
               "bytes": {s: 0 for s in ("old", "new", "between")},
               "readers": {r: {c: 0 for c in CLASSES} for r in READERS}, "faults": [], "others": []}
        for at, call, killed, state, verdicts, repaired, left, stayed in results:
            where = f"{kind}: killed entering call {at} of {calls} ({call}, bytes {state})"
            row["bytes"][state] += 1
            for r, (c, _) in verdicts.items():
                row["readers"][r][c] += 1
            unreadable = [r for r, (c, _) in verdicts.items() if c == "unreadable"]
            if unreadable:
                row["faults"].append(f"{where}: unreadable to {', '.join(unreadable)}")
            others = [f"{r} ({detail})" for r, (c, detail) in verdicts.items() if c == "other"]
            if others:
                row["others"].append(f"{where}: neither the old nor the new archive to {', '.join(others)}")
            if stayed:
                row["faults"].append(f"{where}: left beside the archive after the next run: {', '.join(stayed)}")
            if not repaired:
                row["faults"].append(f"{where}: the next run did not make the new archive")
            if not killed:
                row["faults"].append(f"{kind}: the run ended before its call {at}")
        return row
    finally:
        shutil.rmtree(work, ignore_errors=True)


def table(rows):
    head = ["kind", "calls", "kills", "bytes old/new/between", "next run new", "left by kill/after next run",
            "descriptions"]
    head += [f"{r} old/new/other/unreadable" for r in READERS]
    lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
    totals = {"calls": 0, "kills": 0, "repaired": 0, "left": 0, "stayed": 0, "bytes": [0, 0, 0],
              "readers": {r: [0, 0, 0, 0] for r in READERS}}
    for row in rows:
        cells = [row["kind"], str(row["calls"]), str(row["kills"]),
                 "/".join(str(row["bytes"][s]) for s in ("old", "new", "between")), str(row["repaired"]),
                 f"{row['left']}/{row['stayed']}", str(row["descriptions"])]
        cells += ["/".join(str(row["readers"][r][c]) for c in CLASSES) for r in READERS]
        lines.append("| " + " | ".join(cells) + " |")
        totals["calls"] += row["calls"]
        totals["kills"] += row["kills"]
        totals["repaired"] += row["repaired"]
        totals["left"] += row["left"]
        totals["stayed"] += row["stayed"]
        totals["bytes"] = [a + row["bytes"][s] for a, s in zip(totals["bytes"], ("old", "new", "between"))]
        for r in READERS:
            totals["readers"][r] = [a + row["readers"][r][c] for a, c in zip(totals["readers"][r], CLASSES)]
    cells = ["all", str(totals["calls"]), str(totals["kills"]), "/".join(map(str, totals["bytes"])),
             str(totals["repaired"]), f"{totals['left']}/{totals['stayed']}", "-"]
    cells += ["/".join(map(str, totals["readers"][r])) for r in READERS]
    lines.append("| " + " | ".join(f"**{c}**" for c in cells) + " |")
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("pkzip", help="the archiver binary to measure, or the directory that holds it")
    parser.add_argument("--jobs", type=int, default=6, help="kills at a time (default 6)")
    parser.add_argument("--kinds", default="", help="only the kinds whose names match this regular expression")
    parser.add_argument("--kills", type=int, default=0, help="kills per kind, spread evenly (default: every call)")
    parser.add_argument("--as-quelt", action="store_true",
                        help="pass the archive's and the description's identities, as QUELT does")
    args = parser.parse_args()
    pkzip = os.path.abspath(os.path.join(args.pkzip, "pkzip") if os.path.isdir(args.pkzip) else args.pkzip)
    kinds = [k for k in KINDS if re.search(args.kinds, k)]

    def log(line):
        print(line, file=sys.stderr, flush=True)

    rows = []
    with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
        for kind in kinds:
            row = measure_kind(pkzip, args.as_quelt, kind, pool, args.kills, log)
            log(f"{kind}: {row['calls']} calls, {row['kills']} of {row['tried']} runs killed")
            rows.append(row)
    print(f"{pkzip}{' run as QUELT runs it' if args.as_quelt else ''}: killed entering each system call; "
          "per reader old/new/other/unreadable\n")
    print(table(rows))
    faults = [f for row in rows for f in row["faults"]]
    others = [o for row in rows for o in row["others"]]
    if others or faults:
        print()
    for line in others + faults:
        print(line)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
