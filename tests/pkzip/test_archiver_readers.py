"""The built archiver on archives that other writers made, judged by other
readers. For each writer (Info-ZIP zip, with and without data descriptors,
7-Zip, Python's zipfile stored, deflated and Zip64, libarchive) and each
layout (FILE_ID.DIZ absent, first, middle, last, in lower case; an archive of
no entries; a comment; a comment of 20,000 bytes; a self-extractor stub with offsets fixed by zip -A and
without), each reached by its own name, through a symbolic link and with a
second hard link: an add or replace, then a second replace. After each, unzip -t,
Python's zipfile, 7z t and bsdtar -t pass without a warning, each lists
FILE_ID.DIZ once and extracts the new bytes, and every other entry extracts
unchanged. A link stays a link to the updated target; a hard-linked archive
is updated in place, both names seeing the new archive, or refused with the
reason and left byte for byte as it was."""
import concurrent.futures
import os
import shutil
import struct
import subprocess
import sys
import zipfile

from harness import make_tempdir, remove_tree

README = b"".join(b"line %d of a readme\r\n" % i for i in range(200))
DATA = bytes((i * 7919 + (i >> 3)) & 0xFF for i in range(3000))
OLD_DIZ = b"an old description\r\n"
STUB = b"MZ self-extractor stub " * 200

WRITERS = ["zip", "zip-descriptors", "7z", "python-stored", "python-deflated", "python-zip64", "libarchive"]
REACHES = ["own name", "symlink", "hard link"]
LAYOUTS = ["absent", "first", "middle", "last", "lower-case", "no entries", "comment", "long comment", "sfx zip -A",
           "sfx concatenated", "sfx concatenated, first"]


def run(args, cwd=None, stdin=None):
    return subprocess.run(args, cwd=cwd, stdin=stdin, capture_output=True)


def members(layout):
    """The entries of a layout in file order: (name, bytes). The names sort
    in that order too, since 7-Zip writes them sorted."""
    diz = ("FILE_ID.DIZ", OLD_DIZ)
    return {
        "absent": [("DATA.BIN", DATA), ("README.TXT", README)],
        "first": [diz, ("README.TXT", README), ("SOUND.BIN", DATA)],
        "middle": [("DATA.BIN", DATA), diz, ("README.TXT", README)],
        "last": [("ART.BIN", DATA), ("DATA.TXT", README), diz],
        "lower-case": [("DATA.BIN", DATA), ("file_id.diz", OLD_DIZ), ("readme.txt", README)],
        "no entries": [],
        "comment": [("DATA.BIN", DATA), ("README.TXT", README)],
        "long comment": [("DATA.BIN", DATA), diz, ("README.TXT", README)],
        "sfx zip -A": [diz, ("README.TXT", README), ("SOUND.BIN", DATA)],
        "sfx concatenated": [("DATA.BIN", DATA), diz, ("README.TXT", README)],
        "sfx concatenated, first": [diz, ("README.TXT", README), ("SOUND.BIN", DATA)],
    }[layout]


def write_archive(writer, entries, path, work):
    src = os.path.join(work, "src")
    os.makedirs(src, exist_ok=True)
    for name, data in entries:
        with open(os.path.join(src, name), "wb") as f:
            f.write(data)
    names = [n for n, _ in entries]
    if writer.startswith("python"):
        method = zipfile.ZIP_STORED if writer == "python-stored" else zipfile.ZIP_DEFLATED
        with zipfile.ZipFile(path, "w", method) as z:
            for name, data in entries:
                with z.open(zipfile.ZipInfo(name, (2024, 1, 2, 3, 4, 6)), "w", force_zip64=writer == "python-zip64") as f:
                    f.write(data)
        return True
    if not entries:
        if writer == "libarchive":
            return run(["bsdtar", "--format", "zip", "-cf", path, "-T", "/dev/null"]).returncode == 0
        return False  # zip and 7-Zip make no archive of nothing
    if writer == "zip":
        return run(["zip", "-q", "-X", path] + names, cwd=src).returncode == 0
    if writer == "zip-descriptors":
        # Written to a pipe, zip can't seek back and puts each entry's sizes
        # in a data descriptor after its data.
        with open(path, "wb") as out:
            zipper = subprocess.Popen(["zip", "-q", "-X", "-"] + names, cwd=src, stdout=subprocess.PIPE)
            shutil.copyfileobj(zipper.stdout, out)
            return zipper.wait() == 0
    if writer == "7z":
        # 7-Zip sorts the names of one call; one call per name keeps the order.
        return all(run(["7z", "a", "-tzip", "-bd", "-bso0", path, n], cwd=src).returncode == 0 for n in names)
    if writer == "libarchive":
        return run(["bsdtar", "--format", "zip", "-cf", path] + names, cwd=src).returncode == 0
    raise ValueError(writer)


def add_comment(path, comment):
    with open(path, "rb") as f:
        b = f.read()
    assert b[-22:-18] == b"PK\x05\x06" and b[-2:] == b"\0\0", "an end record without a comment"
    with open(path, "wb") as f:
        f.write(b[:-2] + struct.pack("<H", len(comment)) + comment)


def make_case(writer, layout, work):
    """The archive of one case, or None when the writer can't make it."""
    path = os.path.join(work, "TEST.ZIP")
    entries = members(layout)
    if not write_archive(writer, entries, path, work):
        return None
    if layout == "comment":
        add_comment(path, b"An archive comment, kept as it is")
    if layout == "long comment":
        # Longer than the 16 KiB in which libarchive looks for the end record.
        add_comment(path, b"A long comment. " * 1250)
    if layout.startswith("sfx"):
        with open(path, "rb") as f:
            body = f.read()
        with open(path, "wb") as f:
            f.write(STUB + body)
        if layout == "sfx zip -A" and run(["zip", "-q", "-A", path]).returncode != 0:
            return None
    # The layout is what it says: the entries in this order.
    with zipfile.ZipFile(path) as z:
        got = [(i.filename, z.read(i)) for i in sorted(z.infolist(), key=lambda i: i.header_offset)]
    assert got == entries, f"{writer} {layout}: made {[n for n, _ in got]}"
    return path


def seven_zip_test(path):
    """7z t's exit code and its warning and error lines: what it says of the
    archive, less its names for it."""
    r = run(["7z", "t", "-bd", path])
    out = (r.stdout + r.stderr).decode(errors="replace")
    said = sorted({l.strip() for l in out.splitlines() if ("warn" in l.lower() or "error" in l.lower() or "data after" in l)
                   and path not in l})
    return r.returncode, said


def problems_of(path, description, others, baseline):
    """What is wrong with the archive, as the independent readers see it,
    beyond the warnings the archive as made had (`baseline`: unzip's exit
    code and what 7z t said, or None where 7z could not read it)."""
    unzip_code, seven_zip = baseline
    found = []
    is_diz = lambda n: n.upper().lstrip("./") == "FILE_ID.DIZ"

    def once(reader, names):
        if sum(map(is_diz, names)) != 1:
            found.append(f"{reader} lists FILE_ID.DIZ {sum(map(is_diz, names))} times: {names}")

    r = run(["unzip", "-tqq", path])
    if r.returncode != unzip_code:
        found.append(f"unzip -t: {r.returncode} {r.stdout + r.stderr}")
    once("unzip", run(["unzip", "-Z1", path]).stdout.decode().split())
    if run(["unzip", "-p", path, "FILE_ID.DIZ"]).stdout != description:
        found.append("unzip extracts other bytes for FILE_ID.DIZ")
    try:
        with zipfile.ZipFile(path) as z:
            if z.testzip() is not None:
                found.append("python zipfile: a bad entry")
            once("python", z.namelist())
            if z.read("FILE_ID.DIZ") != description:
                found.append("python reads other bytes for FILE_ID.DIZ")
            for name, data in others:
                if z.read(name) != data:
                    found.append(f"python reads other bytes for {name}")
    except (zipfile.BadZipFile, KeyError) as e:
        found.append(f"python zipfile: {e}")
    if seven_zip is not None:
        if seven_zip_test(path) != seven_zip:
            found.append(f"7z t: {seven_zip_test(path)}, not {seven_zip}")
        listing = run(["7z", "l", "-slt", "-bd", path]).stdout.decode(errors="replace")
        once("7z", [l[7:] for l in listing.splitlines() if l.startswith("Path = ") and l[7:] != path])
        if run(["7z", "x", "-so", "-bd", path, "FILE_ID.DIZ"]).stdout != description:
            found.append("7z extracts other bytes for FILE_ID.DIZ")
    r = run(["bsdtar", "-tf", path])
    if r.returncode != 0:
        found.append(f"bsdtar -t: {r.returncode} {r.stderr}")
    once("bsdtar", r.stdout.decode().split())
    if run(["bsdtar", "-xOf", path, "FILE_ID.DIZ"]).stdout != description:
        found.append("bsdtar extracts other bytes for FILE_ID.DIZ")
    for name, data in others:
        if run(["bsdtar", "-xOf", path, name]).stdout != data:
            found.append(f"bsdtar extracts other bytes for {name}")
    return found


def one_case(bin_dir, writer, layout, reach):
    work = make_tempdir()
    try:
        path = make_case(writer, layout, work)
        if path is None:
            return None
        case = f"{writer} {layout} by {reach}"
        if reach == "symlink":
            os.makedirs(os.path.join(work, "store"))
            os.rename(path, os.path.join(work, "store", "REAL.ZIP"))
            os.symlink("store/REAL.ZIP", path)
        if reach == "hard link":
            os.link(path, os.path.join(work, "OTHER.ZIP"))
        others = [(n, d) for n, d in members(layout) if not n.upper() == "FILE_ID.DIZ"]
        # 7-Zip opens no archive whose offsets miss a stub put in front of it,
        # before the update as after it. Self-extractors get warnings from
        # unzip and 7-Zip before as after; nothing more is allowed.
        seven_zip = seven_zip_test(path)
        if seven_zip[0] != 0:
            if not layout.startswith("sfx concatenated"):
                return [f"{writer} {layout}: 7z can't read the archive as made: {seven_zip}"]
            seven_zip = None
        # unzip warns of an archive of no entries (1): after the add it has one.
        baseline = (0 if layout == "no entries" else run(["unzip", "-tqq", path]).returncode, seven_zip)
        if not layout.startswith("sfx") and baseline != (0, (0, [])):
            return [f"{writer} {layout}: the readers warn of the archive as made: {baseline}"]
        failures = []
        for round, description in enumerate([b"The new description\r\n", b"The second new one\r\n"]):
            with open(os.path.join(work, "FILE_ID.DIZ"), "wb") as f:
                f.write(description)
            with open(path, "rb") as f:
                before = f.read()
            r = run([os.path.join(bin_dir, "pkzip"), "-a", path, "FILE_ID.DIZ"], cwd=work)
            if reach == "symlink" and os.readlink(path) != "store/REAL.ZIP":
                failures.append(f"{case} run {round + 1}: the link became {os.readlink(path) if os.path.islink(path) else 'a file'}")
            if reach == "hard link":
                if not os.path.samefile(path, os.path.join(work, "OTHER.ZIP")):
                    failures.append(f"{case} run {round + 1}: the hard links were split")
                with open(path, "rb") as f:
                    after = f.read()
                if r.returncode != 0:
                    said = r.stderr.decode()
                    if "hard links" not in said or "give it a single name" not in said or after != before:
                        failures.append(f"{case} run {round + 1}: refused without the reason or changed: {said}")
                    break
            if r.returncode != 0:
                failures.append(f"{case} run {round + 1}: pkzip {r.returncode}: {r.stdout.decode()} {r.stderr.decode()}")
                break
            for p in problems_of(path, description, others, baseline):
                failures.append(f"{case} run {round + 1}: {p}")
        return failures
    finally:
        remove_tree(work)


def main(bin_dir):
    cases = [(w, l, reach) for w in WRITERS for l in LAYOUTS for reach in REACHES]
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        results = list(pool.map(lambda c: one_case(bin_dir, *c), cases))
    failures = [f for r in results if r for f in r]
    made = sum(r is not None for r in results)
    for f in failures:
        print(f)
    assert not failures, f"{len(failures)} problems"
    assert made >= 3 * 66, f"only {made} cases made"
    return f"ok: {made} cases"


if __name__ == "__main__":
    print(main(sys.argv[1]))
