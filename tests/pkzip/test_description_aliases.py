"""An entry that a reader extracts as FILE_ID.DIZ under any of its names (the
central directory's, the local header's, an Info-ZIP Unicode Path extra field
in either header) is the archive's description: adding FILE_ID.DIZ replaces
it, so afterwards every reader finds one FILE_ID.DIZ, holding the new text,
and every other entry as it was. An entry whose two headers disagree on the
plain name is refused with the reason, the archive left byte for byte.
Judged by unzip, 7-Zip and libarchive."""
import os
import subprocess
import sys
import zipfile

from crafted_zips import Entry, archive_bytes
from harness import make_tempdir, remove_tree

NEW = b"the sysop's description\r\n"
OLD = b"the uploader's description\r\n"
README = b"a readme\r\n" * 40
KEPT = Entry("README.TXT", README, deflated=True)

# (case, entries, refused)
CASES = [
    ("unicode field in both headers", [Entry("X.TXT", OLD, central_unicode="FILE_ID.DIZ", local_unicode="FILE_ID.DIZ"), KEPT], False),
    ("unicode field in the central record", [KEPT, Entry("X.TXT", OLD, central_unicode="FILE_ID.DIZ")], False),
    ("unicode field in the local header", [Entry("X.TXT", OLD, deflated=True, local_unicode="FILE_ID.DIZ"), KEPT], False),
    ("lower-case unicode name", [Entry("X.TXT", OLD, central_unicode="file_id.diz", local_unicode="file_id.diz"), KEPT], False),
    ("unicode name with a stale check", [Entry("X.TXT", OLD, central_unicode="FILE_ID.DIZ", stale_crc=True), KEPT], False),
    ("a plain description beside an aliased one",
     [Entry("FILE_ID.DIZ", OLD), Entry("X.TXT", OLD, central_unicode="./FILE_ID.DIZ"), KEPT], False),
    ("local name differs", [Entry("X.TXT", OLD, local_name="FILE_ID.DIZ"), KEPT], True),
]


def run(args, cwd):
    return subprocess.run(args, cwd=cwd, capture_output=True)


def problems(bin_dir, case, entries, refused):
    work = make_tempdir()
    try:
        path = os.path.join(work, "UPLOAD.ZIP")
        with open(path, "wb") as f:
            f.write(archive_bytes(entries))
        before = open(path, "rb").read()
        with open(os.path.join(work, "FILE_ID.DIZ"), "wb") as f:
            f.write(NEW)
        r = run([os.path.join(bin_dir, "pkzip"), "-a", "UPLOAD.ZIP", "FILE_ID.DIZ"], work)
        said = r.stdout.decode() + r.stderr.decode()
        if refused:
            if r.returncode == 0 or "names FILE_ID.DIZ" not in said or open(path, "rb").read() != before:
                return [f"{case}: not refused with the reason, or changed: {r.returncode} {said}"]
            return []
        if r.returncode != 0:
            return [f"{case}: pkzip {r.returncode}: {said}"]
        found = []
        listed = run(["unzip", "-Z1", "UPLOAD.ZIP"], work).stdout.decode().split()
        if listed.count("FILE_ID.DIZ") != 1 or "README.TXT" not in listed:
            found.append(f"{case}: unzip -Z1 lists {listed}")
        # 7-Zip and libarchive read the Unicode Path field too.
        seven = [l[len("Path = "):] for l in run(["7z", "l", "-slt", "UPLOAD.ZIP"], work).stdout.decode().splitlines()
                 if l.startswith("Path = ")][1:]
        tar = run(["bsdtar", "-tf", "UPLOAD.ZIP"], work).stdout.decode().split()
        for reader, names in (("7z", seven), ("bsdtar", tar)):
            if sorted(n.upper() for n in names) != ["FILE_ID.DIZ", "README.TXT"]:
                found.append(f"{case}: {reader} lists {names}")
        printed = run(["unzip", "-p", "UPLOAD.ZIP", "FILE_ID.DIZ"], work).stdout
        if printed != NEW:
            found.append(f"{case}: unzip -p prints {printed!r}")
        if run(["unzip", "-tq", "UPLOAD.ZIP"], work).returncode != 0:
            found.append(f"{case}: unzip -t fails")
        with zipfile.ZipFile(path) as z:
            if z.read("README.TXT") != README:
                found.append(f"{case}: README.TXT changed")
        # Extracted whole, the directory holds one description: the new one.
        out = os.path.join(work, "out")
        run(["unzip", "-qo", "UPLOAD.ZIP", "-d", out], work)
        extracted = sorted(os.listdir(out))
        if extracted != ["FILE_ID.DIZ", "README.TXT"] or open(os.path.join(out, "FILE_ID.DIZ"), "rb").read() != NEW:
            found.append(f"{case}: unzip extracts {extracted}")
        return found
    finally:
        remove_tree(work)


def main(bin_dir):
    failures = [p for case in CASES for p in problems(bin_dir, *case)]
    for f in failures:
        print(f)
    assert not failures, f"{len(failures)} problems"
    return f"ok: {len(CASES)} cases"


if __name__ == "__main__":
    print(main(sys.argv[1]))
