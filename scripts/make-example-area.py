#!/usr/bin/env python3
"""Lays out an example files area for QUELT under BUILD/example: a few ZIP
archives made by the stand-in archiver (one with a long name, a subdirectory
with more, one already holding a FILE_ID.DIZ) and a QUELT.CFG whose
ArchiverPath names the directory of the stand-in.

Usage: make-example-area.py BUILD_DIR
       make-example-area.py --remove BUILD_DIR   (make clean: removes the
       area in /tmp that BUILD/example links to, when this script made it)

What is there already stays: archives the user changed and a QUELT.CFG the
configuration screen saved are not made again. Remove BUILD/example to start
afresh; that holds too where BUILD/example is a link to an area in /tmp (a
build path too long or unusual for QUELT's settings fields): each such link
gets a new area of its own."""
import os
import re
import secrets
import shutil
import subprocess
import sys

# A settings field holds at most this many characters.
FIELD_WIDTH = 40
SHORT_NAME = re.compile(r"^[A-Z0-9!#$%&'()\-@^_`{}~]{1,8}(\.[A-Z0-9!#$%&'()\-@^_`{}~]{1,3})?$")


def plain_dos_path(host_path):
    """The DOS path of a host path whose every name is already a short name in
    any case (/work/build/bin -> C:\\WORK\\BUILD\\BIN), or None when some name
    would need an alias."""
    parts = [p for p in os.path.realpath(host_path).split("/") if p]
    if not all(SHORT_NAME.match(p.upper()) for p in parts):
        return None
    return "C:\\" + "\\".join(p.upper() for p in parts)


def fits(dos_path):
    return dos_path is not None and len(dos_path) <= FIELD_WIDTH


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(text.replace("\n", "\r\n").encode("cp437"))


def archive(pkzip, zip_path, files):
    """Makes zip_path with the stand-in archiver from {name: text}."""
    if os.path.exists(zip_path):
        return
    work = os.path.join(os.path.dirname(zip_path), ".make-" + os.path.basename(zip_path))
    os.makedirs(work, exist_ok=True)
    for name, text in files.items():
        write(os.path.join(work, name), text)
    subprocess.run([pkzip, "-a", zip_path, *files.keys()], cwd=work, check=True, stdout=subprocess.DEVNULL)
    for name in files:
        os.remove(os.path.join(work, name))
    os.rmdir(work)


# The areas made in /tmp: QX and six hex digits.
OWN_AREA = re.compile(r"/tmp/QX[0-9A-F]{6}")


def new_short_directory():
    """A new directory with a short DOS path (/tmp/QX and six hex digits),
    made here and now, so it holds nothing of anyone else's."""
    for _ in range(1000):
        path = "/tmp/QX" + secrets.token_hex(3).upper()
        try:
            os.mkdir(path, 0o700)
            return path
        except FileExistsError:
            continue
    sys.exit("make-example-area: no free directory name in /tmp")


def example_area(build):
    """BUILD/example, or, where its DOS path is too long or unusual for the
    40-character settings fields (a clone path with a blank, say), a link of
    that name to an area of this build's own in /tmp. The link is the only
    record: removing BUILD/example starts afresh with a new area, and another
    clone, having no link, never finds this one's."""
    area = os.path.join(build, "example")
    if os.path.islink(area):
        # /tmp/QEX<uid> was once one area for every clone of a user: such a
        # link gets an area of its own (the old one is left as it is).
        shared = re.fullmatch(r"/tmp/QEX[0-9]+", os.readlink(area))
        if os.path.isdir(area) and not shared:
            return area
        os.remove(area)  # its area is gone (a cleared /tmp) or shared: start afresh
    if fits(plain_dos_path(area)):
        os.makedirs(area, exist_ok=True)
        return area
    if os.path.exists(area):
        sys.exit(f"make-example-area: {area} has no short DOS path; configure QUELT by hand")
    os.symlink(new_short_directory(), area)
    return area


def remove_area(build):
    """Removes the area in /tmp that BUILD/example links to, when it is one
    this script made and the user's own; the link goes with BUILD."""
    area = os.path.join(build, "example")
    if not os.path.islink(area):
        return
    target = os.readlink(area)
    if not OWN_AREA.fullmatch(target) or not os.path.isdir(target) or os.path.islink(target):
        return
    if os.lstat(target).st_uid != os.geteuid():
        return
    shutil.rmtree(target)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--remove":
        remove_area(os.path.realpath(sys.argv[2]))
        return
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    build = os.path.realpath(sys.argv[1])
    bin_dir = os.path.join(build, "bin")
    pkzip = os.path.join(bin_dir, "pkzip")
    if not os.access(pkzip, os.X_OK):
        sys.exit(f"make-example-area: {pkzip} is not built yet")

    area = example_area(build)
    archiver_dir = bin_dir
    if not fits(plain_dos_path(archiver_dir)):
        # The archiver's own path has no short DOS form: the area reaches it
        # through a link of its own, which names this build's archiver.
        archiver_dir = os.path.join(area, "BIN")
        os.makedirs(archiver_dir, exist_ok=True)
        link = os.path.join(archiver_dir, "pkzip")
        if os.path.islink(link) and os.readlink(link) != pkzip:
            os.remove(link)
        if not os.path.lexists(link):
            os.symlink(pkzip, link)
    program_dos, archiver_dos = plain_dos_path(area), plain_dos_path(archiver_dir)
    if not (fits(program_dos) and fits(archiver_dos)):
        sys.exit("make-example-area: no short DOS path for the example area; configure QUELT by hand")

    files = os.path.join(area, "FILES")
    archive(pkzip, os.path.join(files, "README.ZIP"), {
        "README.TXT": "Welcome to the file area.\nEvery archive here can get a FILE_ID.DIZ.\n",
        "RULES.TXT": "1. Upload what you may share.\n2. Describe what you upload.\n",
    })
    archive(pkzip, os.path.join(files, "TOOLS.ZIP"), {
        "FILE_ID.DIZ": "Sysop Tools 1.0\nA few handy tools for the sysop.\nThis description is the old one:\nchoose TOOLS.ZIP and write a new one.\n",
        "TOOLS.DOC": "How to use the tools.\n" * 20,
    })
    archive(pkzip, os.path.join(files, "Sysop Utilities Collection 2024.zip"), {
        "UTILS.TXT": "A collection whose host name is long: QUELT shows it by its short alias.\n",
    })
    uploads = os.path.join(files, "UPLOADS")
    archive(pkzip, os.path.join(uploads, "NEWGAME.ZIP"), {"GAME.TXT": "A text adventure, freshly uploaded.\n" * 5})
    archive(pkzip, os.path.join(uploads, "Door Game Pack.zip"), {"DOORS.TXT": "Three door games for your board.\n"})

    cfg = os.path.join(area, "QUELT.CFG")
    if not os.path.exists(cfg):
        write(cfg, f"{program_dos}\n{archiver_dos}\nN\nN\n")
    print(area)


if __name__ == "__main__":
    main()
