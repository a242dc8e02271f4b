"""ZIP archives written byte by byte, for the cases no ordinary writer
makes: an Info-ZIP Unicode Path extra field (0x7075) in the central record,
the local header or both, a local header whose name differs from its
directory record's, an entry marked encrypted. Stored and deflated data."""
import struct
import zlib
from dataclasses import dataclass
from typing import Optional


@dataclass
class Entry:
    name: str
    data: bytes
    deflated: bool = False
    central_unicode: Optional[str] = None  # the name a central 0x7075 field gives
    local_unicode: Optional[str] = None  # the name a local 0x7075 field gives
    local_name: Optional[str] = None  # the local header's name, when not the central one
    encrypted: bool = False  # flag bit 0 set (the bytes are left as they are)
    stale_crc: bool = False  # the 0x7075 field's CRC of the plain name is wrong


def unicode_path_field(unicode_name, plain_name, stale):
    crc = zlib.crc32(plain_name.encode("cp437")) ^ (0xFFFFFFFF if stale else 0)
    body = b"\x01" + struct.pack("<I", crc) + unicode_name.encode("utf-8")
    return struct.pack("<HH", 0x7075, len(body)) + body


def compressed(e):
    if not e.deflated:
        return e.data
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(e.data) + c.flush()


def archive_bytes(entries, comment=b""):
    out = bytearray()
    central = bytearray()
    for e in entries:
        data = compressed(e)
        crc = zlib.crc32(e.data)
        method = 8 if e.deflated else 0
        flags = 1 if e.encrypted else 0
        local_name = (e.local_name or e.name).encode("cp437")
        name = e.name.encode("cp437")
        local_extra = unicode_path_field(e.local_unicode, e.local_name or e.name, e.stale_crc) if e.local_unicode else b""
        central_extra = unicode_path_field(e.central_unicode, e.name, e.stale_crc) if e.central_unicode else b""
        offset = len(out)
        out += struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, 0x6B3A, 0x5A21, crc, len(data), len(e.data),
                           len(local_name), len(local_extra))
        out += local_name + local_extra + data
        central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, flags, method, 0x6B3A, 0x5A21, crc, len(data),
                               len(e.data), len(name), len(central_extra), 0, 0, 0, 0x20, offset)
        central += name + central_extra
    directory_at = len(out)
    out += central
    out += struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), directory_at,
                       len(comment)) + comment
    return bytes(out)
