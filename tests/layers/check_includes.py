#!/usr/bin/env python3
"""Refuses the includes that the layer views cannot stop.

The views decide which of our headers a layer finds; what they cannot decide
is checked here, in every file under src/ and tools/ that the compiler could
read (any name but the build's and the documents'):

- a quoted include that does not name one of our folders (a host header
  written in quotes, or a name found beside the including file);
- a path with "." or ".." in it, quoted or in angle brackets: a quoted one is
  looked up beside the including file first, and either kind walks out of a
  view's folder through its link ("toolkit/../ui/attributes.h");
- an include whose name is not written out (a macro), or #include_next: what
  it names cannot be checked;
- __has_include: a header whose text depends on what the including layer
  sees would reach up whenever a layer above includes it;
- a host header (anything that is not one of our folders) that is not on the
  list of what the file's layer may use. Every layer may use the C++
  standard library; only the platform layers and the archiver use POSIX, and
  only the console the terminal library.

    check_includes.py ROOT    checks ROOT/src and ROOT/tools; exit 1 and one
                              line per offending include when any is found
"""
import pathlib
import re
import sys

# The C++ standard library, less what belongs to the platform (signals and
# non-local jumps) and the C library's own spellings (<stdio.h>).
STANDARD = frozenset("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono
cinttypes climits clocale cmath codecvt compare complex concepts condition_variable coroutine
cstdarg cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception
execution filesystem format forward_list fstream functional future initializer_list iomanip ios
iosfwd iostream istream iterator latch limits list locale map memory memory_resource mutex new
numbers numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
shared_mutex source_location span sstream stack stdexcept stop_token streambuf string string_view
syncstream system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set
utility valarray variant vector version
""".split())

POSIX = frozenset("""
csignal dirent.h fcntl.h langinfo.h poll.h signal.h spawn.h stdlib.h termios.h unistd.h
sys/file.h sys/ioctl.h sys/stat.h sys/types.h sys/uio.h sys/vfs.h sys/wait.h sys/xattr.h
""".split())

# The terminal library, through the two headers the console draws with.
CURSES = frozenset("ncurses.h ncursesw/ncurses.h term.h".split())

# What each folder under ROOT may include from the host; the longest folder
# that holds a file decides. A folder not named here has the standard library.
HOST_ALLOWED = {
    "src/platform/base/": STANDARD | {"unistd.h"},
    "src/platform/io/": STANDARD | POSIX,
    # The DOS layer starts the archiver and waits on its pidfd (pidfd_open).
    "src/platform/dos/": STANDARD | POSIX | {"sys/syscall.h"},
    "src/platform/console/": STANDARD | POSIX | CURSES,
    # The ZIP layer below both programs: inflating, CRC-32 and the vector scan.
    "src/platform/zip/": STANDARD | POSIX | {"zlib.h", "immintrin.h"},
    "tools/pkzip/": STANDARD | POSIX | {"zlib.h", "immintrin.h", "linux/fs.h", "linux/magic.h"},
}

# Our own folders: an include naming one of them is the views' to judge.
OURS = re.compile(r"^(platform|toolkit|ui|program|config|help|describe|app|pkzip)/")

# Files the compiler never reads.
NOT_SOURCE = (".txt", ".md", ".cmake", ".py")

DIRECTIVE = re.compile(r"^\s*#\s*(include_next|include|import)\b\s*(.*)$")
LITERAL = re.compile(r'^(?:<([^>]+)>|"([^"]+)")\s*(?://.*|/\*.*)?$')
HAS_INCLUDE = re.compile(r"__has_include")


def host_allowed(rel):
    best = ""
    for folder in HOST_ALLOWED:
        if rel.startswith(folder) and len(folder) > len(best):
            best = folder
    return HOST_ALLOWED[best] if best else STANDARD


def logical_lines(text):
    """The lines as the preprocessor sees them: continuations joined, each
    with the number of the line it starts on."""
    number, pending, start = 0, "", 1
    for number, line in enumerate(text.splitlines(), 1):
        if not pending:
            start = number
        if line.endswith("\\"):
            pending += line[:-1]
            continue
        yield start, pending + line
        pending = ""
    if pending:
        yield start, pending


def offences_in(rel, text):
    allowed = host_allowed(rel)
    for number, line in logical_lines(text):
        where = f"{rel}:{number}: {line.strip()}"
        if HAS_INCLUDE.search(line):
            yield f"{where}: __has_include; a header reads the same in every view"
            continue
        m = DIRECTIVE.match(line)
        if not m:
            continue
        directive, rest = m.groups()
        if directive != "include":
            yield f"{where}: #{directive}; write a plain #include"
            continue
        literal = LITERAL.match(rest.strip())
        if not literal:
            yield f"{where}: an include through a macro; write the header's name"
            continue
        angled, quoted = literal.groups()
        name = angled or quoted
        if any(part in (".", "..") for part in name.split("/")):
            yield f"{where}: a relative include; name the header from the top of the view"
        elif quoted and not OURS.match(name):
            yield f"{where}: a quoted include names one of our headers from the top of the view"
        elif angled and not OURS.match(name) and name not in allowed:
            yield f"{where}: a host header this layer may not use"


def offences(root):
    root = pathlib.Path(root)
    for top in ("src", "tools"):
        for path in sorted((root / top).rglob("*")):
            if not path.is_file() or path.suffix in NOT_SOURCE or path.name == "CMakeLists.txt":
                continue
            rel = path.relative_to(root).as_posix()
            yield from offences_in(rel, path.read_text(errors="replace"))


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
