#!/usr/bin/env python3
"""`quelt --insert` on a 1 GiB archive against `pkzip -a` alone, in the same
run (not a test: it prints figures).

  python3 bench/insert_bench.py [BIN_DIR] [RUNS]

The archive holds 1,024 stored entries of 1 MiB of noise and FILE_ID.DIZ;
each run replaces FILE_ID.DIZ, the two programs taking turns run for run,
so both meet the same state of the disk and its cache. QUELT reads the
description from a file, writes FILE_ID.DIZ under the area lock and runs
the same archiver; the goal is at most 1.2 times the archiver's own time
(QUELT adds no copy of its own). Prints the medians and their ratio."""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import time
import uuid
import zlib

MIB = 1 << 20


def make_archive(path, entries=1024):
    directory = bytearray()
    offset = 0
    with open(path, "wb") as f:
        for i in range(entries):
            data = os.urandom(64) * (MIB // 64)  # noise that stays in the page cache cheaply
            name = b"DATA/FILE%04d.BIN" % i
            crc = zlib.crc32(data)
            f.write(struct.pack("<IHHHHHIIIHH", 0x04034B50, 10, 0, 0, 0, 0x21, crc, len(data), len(data), len(name), 0))
            f.write(name)
            f.write(data)
            directory += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 10, 10, 0, 0, 0, 0x21, crc, len(data), len(data),
                                     len(name), 0, 0, 0, 0, 0x20, offset) + name
            offset += 30 + len(name) + len(data)
        f.write(directory)
        f.write(struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, entries, entries, len(directory), offset, 0))


def dos_path(host):
    return "C:" + host.replace("/", "\\").upper()


def timed(args, cwd, stdin=None):
    start = time.perf_counter()
    subprocess.run(args, cwd=cwd, stdin=stdin, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def main(bin_dir, runs):
    bin_dir = os.path.realpath(bin_dir)
    # An 8.3 name, so that its DOS form in QUELT.CFG needs no ~N alias.
    work = os.path.join(os.environ.get("TMPDIR", "/tmp"), "QB" + uuid.uuid4().hex[:6].upper())
    os.mkdir(work, 0o700)
    try:
        archive = os.path.join(work, "BIG.ZIP")
        make_archive(archive)
        os.symlink(os.path.join(bin_dir, "pkzip"), os.path.join(work, "pkzip"))
        with open(os.path.join(work, "QUELT.CFG"), "wb") as f:
            f.write(f"{dos_path(work)}\r\n{dos_path(work)}\r\nN\r\nN\r\n".encode())
        text = "".join(f"Line {i} of a description, forty-five chars\n" for i in range(10))
        with open(os.path.join(work, "DESC.TXT"), "w") as f:
            f.write(text)
        with open(os.path.join(work, "FILE_ID.DIZ"), "w", newline="\r\n") as f:
            f.write(text)
        os.sync()
        pkzip, quelt = [], []
        for _ in range(runs):
            pkzip.append(timed([os.path.join(bin_dir, "pkzip"), "-a", "BIG.ZIP", "FILE_ID.DIZ"], work))
            quelt.append(timed([os.path.join(bin_dir, "quelt"), "--insert", "BIG.ZIP", "DESC.TXT"], work))
        p, q = statistics.median(pkzip), statistics.median(quelt)
        print(f"pkzip -a alone:        {p * 1e3:8.2f} ms (median of {runs})")
        print(f"quelt --insert:        {q * 1e3:8.2f} ms (median of {runs})")
        print(f"ratio:                 {q / p:8.3f} (goal: at most 1.2)")
        print(f"archive size:          {os.path.getsize(archive) / MIB:8.1f} MiB")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "build/bin", int(sys.argv[2]) if len(sys.argv) > 2 else 21)
