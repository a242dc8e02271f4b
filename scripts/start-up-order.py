#!/usr/bin/env python3
"""Writes cmake/start-up-order.ld: the program's functions that run from its
start to the main menu, to be laid out side by side at the front of its code.

  python3 scripts/start-up-order.py [BUILD]

Builds the program with its code in the compiler's order in BUILD (default
build-start-up-order, -DQUELT_START_UP_ORDER=OFF: valgrind names no function
of a stretch of code laid out before the program's .text), runs it under
valgrind's callgrind on an 80 x 25 pseudo-terminal (TERM=xterm-256color,
LANG=C.UTF-8) in a files area with a QUELT.CFG until the main menu is drawn,
and looks every function that ran up in the link map (BUILD/src/quelt.map) for
the section that holds it. Rerun it after changes to the start-up path, then
rebuild: a function missing from the list still works, it only keeps its page
of code resident beside others. Needs valgrind."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "../bench"))
sys.path.insert(0, os.path.join(HERE, "../tests/e2e"))
from memory_bench import TERM, settled  # noqa: E402
from terminal_bench import start  # noqa: E402
from harness import link_archiver, make_tempdir, remove_tree, write_config  # noqa: E402

OUTPUT = os.path.join(HERE, "../cmake/start-up-order.ld")
HEADER = """\
/* The functions that run from the program's start to its main menu, first in
   its code and side by side: the kernel maps code some 64 KiB around each
   page that runs, so code run at start that lies spread out keeps most of the
   program resident. Written by scripts/start-up-order.py; a name that no
   longer matches only loses its place. */
SECTIONS
{
  .text.start_up : {
"""
FOOTER = """\
  }
}
INSERT BEFORE .text;
"""
# Sections the linker already puts together at the front of the code.
GROUPED = re.compile(r"\.text\.(startup|unlikely|hot|exit)(\.|$)")


def functions_run(quelt, bin_dir):
    """The names callgrind saw run in the program's own object."""
    area = make_tempdir()
    out = tempfile.mkstemp(prefix="quelt-callgrind-")[1]
    try:
        write_config(area, "C:\\", link_archiver(os.path.join(area, "BIN"), bin_dir))
        valgrind = [shutil.which("valgrind"), "--tool=callgrind", "--dump-line=no", "--demangle=no",
                    f"--callgrind-out-file={out}", quelt]
        pid, fd = start(valgrind, TERM, area)
        try:
            settled(fd, b"tart Program", patience_s=30.0)
        finally:
            os.kill(pid, 15)
            os.waitpid(pid, 0)
            os.close(fd)
        objects, names, current, run = {}, {}, None, []
        with open(out) as f:
            for line in f:
                m = re.match(r"(c?ob)=\((\d+)\)(?: (.*))?", line)
                if m:
                    if m.group(3):
                        objects[m.group(2)] = m.group(3)
                    if m.group(1) == "ob":
                        current = objects.get(m.group(2))
                    continue
                m = re.match(r"(c?fn)=\((\d+)\)(?: (.*))?", line)
                if m:
                    if m.group(3):
                        names[m.group(2)] = m.group(3)
                    if m.group(1) == "fn" and current == quelt:
                        run.append(names[m.group(2)])
        return run
    finally:
        os.unlink(out)
        remove_tree(area)


def addresses(quelt):
    """Each function symbol of the program at its address."""
    found = {}
    listing = subprocess.run(["nm", "--defined-only", quelt], capture_output=True, text=True, check=True).stdout
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "tTwW":
            found.setdefault(fields[2], int(fields[0], 16))
    return found


def code_sections(link_map):
    """The input sections of code in the link map: (start, end, section, file)."""
    sections = []
    pending = None
    with open(link_map) as f:
        for line in f:
            m = re.match(r"^ (\.text\S*)\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
            if m:
                pending = None
            elif re.match(r"^ (\.text\S*)\s*$", line):
                pending = line.strip()
                continue
            elif pending:
                m = re.match(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$", line)
                if m:
                    start_at, size = int(m.group(1), 16), int(m.group(2), 16)
                    sections.append((start_at, start_at + size, pending, m.group(3)))
                pending = None
                continue
            if m:
                start_at, size = int(m.group(2), 16), int(m.group(3), 16)
                sections.append((start_at, start_at + size, m.group(1), m.group(4)))
    return sections


def pattern(section, file):
    """The linker script's name for an input section: by its name where that is
    a function's own, else by the archive member or object that holds it."""
    if section != ".text":
        return f"*({section})"
    m = re.match(r".*/([^/(]+\.a)\(([^)]+)\)$", file)
    if m:
        return f"*{m.group(1)}:{m.group(2)}({section})"
    return f"*{os.path.basename(file)}({section})"


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "../build-start-up-order")
    subprocess.run(["cmake", "-S", os.path.join(HERE, ".."), "-B", build, "-G", "Ninja", "-DQUELT_START_UP_ORDER=OFF",
                    "-DQUELT_TESTS=OFF", "-DQUELT_BENCH=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "quelt", "pkzip"], check=True, stdout=subprocess.DEVNULL)
    bin_dir = os.path.join(build, "bin")
    quelt = os.path.abspath(os.path.join(bin_dir, "quelt"))
    at = addresses(quelt)
    sections = code_sections(os.path.join(build, "src/quelt.map"))
    lines = set()
    for name in functions_run(quelt, bin_dir):
        address = at.get(name)
        if address is None:
            continue
        for start_at, end, section, file in sections:
            if start_at <= address < end and not GROUPED.match(section):
                lines.add(pattern(section, file))
                break
    with open(OUTPUT, "w") as f:
        f.write(HEADER)
        for line in sorted(lines):
            f.write(f"    {line}\n")
        f.write(FOOTER)
    print(f"{len(lines)} sections in {os.path.normpath(OUTPUT)}")


if __name__ == "__main__":
    main()
