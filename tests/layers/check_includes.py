#!/usr/bin/env python3
"""Refuses the includes that the layer views cannot stop.

A quoted include is looked up beside the including file before the include
path, so "../ui/attributes.h" would reach a layer above through the source
tree itself: every include of the program and the archiver names its header
from the top of a view. And the host's own interfaces (POSIX, the terminal
library) stay in the platform layers and the archiver, which is what lets
every screen run headless.

    check_includes.py ROOT    checks ROOT/src and ROOT/tools; exit 1 and one
                              line per offending include when any is found
"""
import pathlib
import re
import sys

# The folders, under ROOT, that may include the host's interfaces.
HOST_ALLOWED = ("src/platform/", "tools/pkzip/")

# Headers of POSIX and of the terminal library (not of standard C or C++).
HOST_HEADERS = re.compile(
    r"^(unistd|fcntl|dirent|termios|poll|pwd|grp|spawn|dlfcn|pthread|libgen|fnmatch|glob|"
    r"curses|ncurses|ncursesw/.*|term|termcap|panel|menu|form|utmp|syslog|sched|semaphore|"
    r"linux/.*|sys/.*|netinet/.*|arpa/.*|net/.*|acl/.*|attr/.*)\.h$")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def offences(root):
    root = pathlib.Path(root)
    for top in ("src", "tools"):
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in (".h", ".cpp") or not path.is_file():
                continue
            rel = path.relative_to(root).as_posix()
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                kind, name = m.groups()
                where = f"{rel}:{number}: {line.strip()}"
                if kind == '"' and (name.startswith("./") or name.startswith("../") or "/../" in name):
                    yield f"{where}: a relative include; name the header from the top of the view"
                elif kind == "<" and HOST_HEADERS.match(name) and not rel.startswith(HOST_ALLOWED):
                    yield f"{where}: a host interface outside src/platform/ and tools/pkzip/"


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    found = list(offences(argv[1]))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
