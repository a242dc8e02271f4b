#!/usr/bin/env python3
"""Writes the seed corpus of each fuzz target into fuzz/corpus/NAME/.

Each fuzz target takes its small choices (sizes, picks) from the last bytes
of its input and the text it parses from the front, so every seed is a
realistic text with its choice bytes after it. Run it again after changing a
target's input layout. Inputs the fuzzers found are kept beside the seeds
and never rewritten here: "regress-..." ones found a fault in the code,
the others showed a case an invariant had to take into account.
"""
import io
import os
import struct
import sys
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def key_decoder():
    # Last byte: how many cut points; before it, one byte per cut length.
    streams = {
        "arrows": b"\x1b[A\x1b[B\x1b[C\x1b[D",
        "modified": b"\x1b[1;5A\x1b[5;5~\x1b[6;5~\x1b[15;3~",
        "function-keys": b"\x1bOP\x1bOQ\x1b[21~\x1b[24~",
        "sgr-mouse": b"\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<0;11;5m",
        "x10-mouse": b"\x1b[M !!\x1b[M#!!",
        "text-and-esc": b"abc\x1bdef\x1b",
        "utf8": "é─│▒ß".encode("utf-8"),
        "alt-letters": b"\x1bd\x1bx\x1b\x1b[B",
        "shift-tab": b"\x1b[Z\t\x7f\r",
    }
    for name, s in streams.items():
        cuts = bytes([1, 2, 3, 1, 5])
        write("key_decoder", name, s + cuts[::-1] + bytes([len(cuts)]))


def lines_of(texts, target, trailer=b""):
    for name, t in texts.items():
        write(target, name, t + trailer)


CONFIG_TEXTS = {
    "dos": b"C:\\QUELT\r\nC:\\PKZIP\r\nN\r\nY\r\n",
    "unix": b"/home/sysop\n/usr/local/bin\nY\nN\n",
    "cr-only": b"C:\\QUELT\rC:\\PKZIP\rY\rY\r",
    "ctrl-z": b"C:\\QUELT\r\nC:\\PK\x1aZIP\r\nN\r\nY\r\n",
    "long": b"C:\\" + b"A" * 120 + b"\r\n" + b"C:\\" + b"B\\" * 50 + b"\r\nN\r\n",
    "short": b"C:\\QUELT",
    "blank-lines": b"\r\n\r\n\r\n\r\n\r\n",
}


def config_file():
    lines_of(CONFIG_TEXTS, "config_file")


def line_reader():
    # Trailer, read from the end: two width bytes, the width count, the
    # failing-call switch, the piece count, two buffer-size bytes.
    trailer = bytes([80, 45, 2, 1, 0, 7, 0])
    lines_of(CONFIG_TEXTS, "line_reader", trailer)
    write("line_reader", "lf-after-cr-only", b"a\r\n\nb\n\r\r\n\n" + trailer)


DIZ = (b"QUELT 1.0 - FILE_ID.DIZ composer\r\n"
       b"Makes the description of an upload and puts\r\n"
       b"it into the archive.\r\n\r\n"
       b"Freeware.\r\n")


def description():
    # The keys: bytes below 16 pick a special key (0 Enter, 1 Backspace,
    # 2 Del, 3 Ins, 4-7 arrows, 8 Home, 9 End, 10-11 pages, 12-13 Ctrl+pages,
    # 14 ESC, 15 F10), 16 and 17 a click (two more bytes), else characters.
    seeds = {
        "typing": (DIZ, b"Hello, world " * 6 + b"\x00\x00More text"),
        "editing": (DIZ, b"\x07\x07\x09\x01\x01\x02\x03wrapped words here\x00\x05\x05\x01"),
        "clicks": (DIZ, b"\x10\x02\x05X\x11\x07\x00Y\x0b\x0a\x0d\x0c"),
        "empty-file": (b"", b"a b c d e f g h i j k l m n o p q r s t u v w x y z " * 4),
        "full-file": (b"".join(b"%02d " % i + b"x" * 41 + b"\r\n" for i in range(12)), b"\x03abc\x0e\x0fdef"),
    }
    for name, (diz, keys) in seeds.items():
        n = len(diz)
        write("description", name, diz + keys + bytes([n & 0xFF, n >> 8]))


def word_wrap():
    # Trailer from the end: width, operation, from-above, count, cursor line,
    # cursor column, changed line.
    texts = {
        "paragraphs": b"The quick brown fox jumps\nover the lazy dog and\n\nA second paragraph here\n",
        "long-word": b"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz\nshort\n",
        "blanks": b"  lead   and   trail  \n   \n x \n",
    }
    for name, t in texts.items():
        for op in range(3):
            write("word_wrap", f"{name}-{op}", t + bytes([2, 5, 1, 10, 0, op, 20]))
    # The same bytes, read again for the run against the editor model:
    # starting lines, then one event a byte, then the lines' length in two
    # bytes (low, high). A line's letters are bytes 0x40 + k for 'a' + k,
    # which the text mapping keeps for k & 3 != 0 (b c d f g h j k l n o p).
    keys = {"Enter": 0, "Del": 2, "Ins": 3, "Left": 4, "Right": 5, "Down": 7, "End": 9, "CtrlPgDn": 13,
            "F10": 16}

    def editor(lines, events):
        text = b"".join(bytes(0x40 + ord(c) - ord("a") if c != " " else 32 for c in line) + b"\n"
                        for line in lines)
        typed = b"".join(bytes([keys[e]]) if e in keys else e.encode() for e in events)
        return text + typed + bytes([len(text) & 0xFF, len(text) >> 8])

    editor_seeds = {
        # One character too many on line 10 loses that character only.
        "line-10-typing": (["bcdf " * 9] * 9 + ["bbbb " + "c" * 40], ["CtrlPgDn", "End", "Left", "Ins", "y"]),
        # Enter on line 8 of a full text pushes text onto line 10.
        "line-10-enter-on-line-8": (["p" * 45] * 7 + ["bcd " + "d" * 30, "ffff " + "g" * 40, "hh"],
                                    ["Down"] * 7 + ["Right"] * 4 + ["Enter"]),
        # The cut-off text goes into the empty line that followed.
        "enter-before-an-empty-line": (["bcd dfg", "", "pl", "", "pn", "", "po", "", "pp"],
                                       ["Right"] * 4 + ["Enter", "F10"]),
    }
    for name, (lines, events) in editor_seeds.items():
        write("word_wrap", f"editor-{name}", editor(lines, events))


def zip_bytes(entries, comment=b"", compression=zipfile.ZIP_DEFLATED):
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", compression) as z:
        for name, data in entries:
            z.writestr(name, data)
        z.comment = comment
    return b.getvalue()


def with_zip64_end(z):
    """The same archive with a Zip64 end record and locator, as large ones have."""
    end = z.rfind(b"PK\x05\x06")
    (_, disk, cd_disk, n_disk, n, cd_size, cd_off, clen) = struct.unpack("<IHHHHIIH", z[end:end + 22])
    z64_at = end
    z64 = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, n, n, cd_size, cd_off)
    loc = struct.pack("<IIQI", 0x07064B50, 0, z64_at, 1)
    new_end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF, clen)
    return z[:end] + z64 + loc + new_end + z[end + 22:]


def zip_reader():
    # Trailer from the end: two bytes for where a kill cuts, one for the name.
    trailer = bytes([1, 0x34, 0x12])
    two = zip_bytes([("README.TXT", b"Read me.\r\n" * 20), ("FILE_ID.DIZ", DIZ)], comment=b"Welcome to the BBS")
    seeds = {
        "empty": zip_bytes([]),
        "stored": zip_bytes([("A.TXT", b"stored bytes")], compression=zipfile.ZIP_STORED),
        "two-with-comment": two,
        "zip64-end": with_zip64_end(two),
        "self-extractor": b"MZ" + b"\x00" * 200 + two,
        "xmodem-padding": two + b"\x1a" * 100,
        "nested": zip_bytes([("INNER.ZIP", two), ("readme.txt", b"x")]),
        "truncated": two[: len(two) // 2],
        "unicode-path-alias": unicode_path_alias(),
        "local-name-alias": local_name_alias(two),
    }
    for name, z in seeds.items():
        write("zip_reader", name, z + trailer)


def unicode_path_alias():
    """A deflated FILE_ID.DIZ of twelve lines, and an X.TXT whose Info-ZIP
    Unicode Path field (0x7075, in both headers) names it FILE_ID.DIZ too."""
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("FILE_ID.DIZ", (2024, 1, 1, 0, 0, 0)),
                   b"".join(b"line %d of the description\r\n" % i for i in range(12)))
        alias = zipfile.ZipInfo("X.TXT", (2024, 1, 1, 0, 0, 0))
        body = b"\x01" + struct.pack("<I", zlib.crc32(b"X.TXT")) + b"FILE_ID.DIZ"
        alias.extra = struct.pack("<HH", 0x7075, len(body)) + body
        z.writestr(alias, b"The uploader's text\r\n")
    return b.getvalue()


def local_name_alias(two):
    """An archive whose last entry's local header alone names it
    file_id.diz: its central record calls it LOCAL01.TXT."""
    z = zip_bytes([("README.TXT", b"Read me.\r\n"), ("FILE_ID.DIZ", DIZ), ("LOCAL01.TXT", b"local\r\n")],
                  compression=zipfile.ZIP_STORED)
    return z.replace(b"LOCAL01.TXT", b"file_id.diz", 1)


def dos_names():
    # Trailer from the end: the mask pick, where a '?' goes.
    sets = {
        "plain": b"README.ZIP/readme.zip/FILE_ID.DIZ/a/X.Y",
        "aliases": b"My Archive 2024.zip/My Archive 2025.zip/My Archive 2026.zip/.hidden/long.extension",
        "collisions": b"README~1.ZIP/readme.long.zip/readmefile.zip/README~2.ZIP",
        "masks": b"*.ZIP/FILE?.TXT/*/????????.???/*.*/A*B.C?",
        "odd-bytes": "dé jà.zip/tab\there/semi;colon/plus+sign".encode("utf-8"),
    }
    for name, s in sets.items():
        write("dos_names", name, s + bytes([3, 1]))


if __name__ == "__main__":
    for f in (key_decoder, config_file, line_reader, description, word_wrap, zip_reader, dos_names):
        f()
    sys.exit(0)
