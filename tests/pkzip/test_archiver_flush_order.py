"""The archiver flushes a new or rewritten archive before the archive's name
leads to it: watched with strace, the file's last write is followed by an
fsync or fdatasync of that file, and only then does the link or rename
give it the archive's name. A loss of power after the rename then finds
the new archive whole, never a name over unwritten blocks."""
import os
import re
import shutil
import subprocess
import sys

from harness import make_tempdir, remove_tree

WRITES = {"write", "pwrite64", "writev", "pwritev", "pwritev2", "copy_file_range", "sendfile", "ftruncate",
          "fallocate", "ioctl"}
FLUSHES = {"fsync", "fdatasync"}
CALLS = sorted(WRITES | FLUSHES | {"openat", "open", "close", "linkat", "link", "renameat", "renameat2", "rename"})

CALL = re.compile(r"^\d+\s+(\w+)\((.*)\)\s+=\s+(-?\d+)")
FIRST_FD = re.compile(r"^(\d+)<")


def traced(cwd, bin_dir, args):
    log = os.path.join(cwd, "strace.log")
    # A sanitized archiver's leak check stops its threads through ptrace,
    # which strace holds already: the check is left out under it.
    asan = os.environ.get("ASAN_OPTIONS")
    env = dict(os.environ, ASAN_OPTIONS=(asan + ":" if asan else "") + "detect_leaks=0")
    r = subprocess.run(["strace", "-f", "-y", "-qq", "-e", "trace=" + ",".join(CALLS), "-o", log,
                        os.path.join(bin_dir, "pkzip"), *args], cwd=cwd, capture_output=True, env=env)
    if not os.path.exists(log):
        return r, None
    with open(log) as f:
        lines = f.read().splitlines()
    os.remove(log)
    return r, lines


def order_problem(lines, archive):
    """What is wrong with the order of the calls, or None."""
    new_fd = None
    last_write = last_flush = None
    for i, line in enumerate(lines):
        m = CALL.match(line)
        if not m:
            continue
        name, args, result = m.group(1), m.group(2), int(m.group(3))
        first = FIRST_FD.match(args)
        fd = int(first.group(1)) if first else None
        if name in ("openat", "open") and result >= 0 and ("O_TMPFILE" in args or ".quelt-tmp" in args):
            new_fd, last_write, last_flush = result, None, None
        elif new_fd is None or result < 0:
            continue
        elif name in WRITES and fd == new_fd:
            last_write = i
        elif name in FLUSHES and fd == new_fd:
            last_flush = i
        elif name == "close" and fd == new_fd:
            new_fd = None
        elif name in ("linkat", "link", "renameat", "renameat2", "rename") and f'"{archive}"' in args.split(",", 2)[-1]:
            if last_write is None:
                return f"the archive's name was given before anything was written: {line}"
            if last_flush is None or last_flush < last_write:
                return f"the archive's name was given to a file not flushed since its last write: {line}"
            return None
    return "no link or rename gave the archive's name to a new file"


def main(bin_dir):
    bin_dir = os.path.abspath(bin_dir)
    if shutil.which("strace") is None:
        print("strace is not installed")
        return 77
    work = make_tempdir()
    try:
        with open(os.path.join(work, "FILE_ID.DIZ"), "wb") as f:
            f.write(b"The description\r\n")
        os.mkdir(os.path.join(work, "old"))
        for name, text in (("FILE_ID.DIZ", b"old description\r\n"), ("README.TXT", b"read me\r\n" * 100)):
            with open(os.path.join(work, "old", name), "wb") as f:
                f.write(text)
        # FILE_ID.DIZ first: replacing the first entry rewrites the archive.
        subprocess.run(["zip", "-q", "../REWRITE.ZIP", "FILE_ID.DIZ", "README.TXT"], cwd=os.path.join(work, "old"),
                       check=True)
        failures = []
        for case, archive in (("a new archive", "NEW.ZIP"), ("a rewritten archive", "REWRITE.ZIP")):
            r, lines = traced(work, bin_dir, ["-a", archive, "FILE_ID.DIZ"])
            if lines is None or r.stderr.startswith(b"strace: "):
                print(f"strace could not trace here: {r.stderr.decode().strip()}")
                return 77
            if r.returncode != 0:
                failures.append(f"{case}: pkzip {r.returncode}: {r.stderr.decode()}")
                continue
            problem = order_problem(lines, archive)
            if problem:
                failures.append(f"{case}: {problem}")
        for f in failures:
            print(f)
        assert not failures, f"{len(failures)} problems"
        return "ok: both archives flushed before they were named"
    finally:
        remove_tree(work)


if __name__ == "__main__":
    result = main(sys.argv[1])
    if result == 77:
        sys.exit(77)
    print(result)
