/*
 * Turns ZIP records into structs and back, at fixed byte offsets. The writers append fields
 * through Put16, Put32 and Put64, so the order of the calls is the layout of the record. The
 * parsers check length and signature before they read a field, because the Get functions do not
 * check bounds. A size or offset that does not fit below 0xFFFFFFFF is stored as all ones in its
 * fixed field and in full in a Zip64 extra field, and the reading, writing and patching code must
 * agree on which values are there and in what order.
 */
#include "platform/zip/zip_format.h"

#include <algorithm>

#include "platform/zip/entry_names.h"

namespace quelt::zip {

// Low byte first: 0x1234 is appended as 34 12. Put32 and Put64 build on this by writing their low
// half first, so the signature 0x04034b50 comes out as 50 4B 03 04.
void Put16(Bytes& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(Bytes& out, std::uint32_t v) {
  Put16(out, static_cast<std::uint16_t>(v));
  Put16(out, static_cast<std::uint16_t>(v >> 16));
}
void Put64(Bytes& out, std::uint64_t v) {
  Put32(out, static_cast<std::uint32_t>(v));
  Put32(out, static_cast<std::uint32_t>(v >> 32));
}
Bytes EndRecordBytes(const EndRecord& r) {
  Bytes out;
  Put32(out, kEndRecordSignature);
  Put16(out, r.disk);
  Put16(out, r.directory_disk);
  Put16(out, r.entries_on_disk);
  Put16(out, r.entries);
  Put32(out, r.directory_size);
  Put32(out, r.directory_offset);
  Put16(out, static_cast<std::uint16_t>(r.comment.size()));
  out.insert(out.end(), r.comment.begin(), r.comment.end());
  return out;
}

// Needs the 56 fixed bytes. Any data after them is not read, though record_size still reports the
// length the record states.
std::optional<Zip64EndRecord> ParseZip64EndRecord(ByteView b) {
  if (b.size() < kZip64EndRecordSize || !HasSignature(b, 0, kZip64EndRecordSignature)) return std::nullopt;
  Zip64EndRecord r;
  r.record_size = Get64(b, 4);
  r.version_made_by = Get16(b, 12);
  r.version_needed = Get16(b, 14);
  r.disk = Get32(b, 16);
  r.directory_disk = Get32(b, 20);
  r.entries_on_disk = Get64(b, 24);
  r.entries = Get64(b, 32);
  r.directory_size = Get64(b, 40);
  r.directory_offset = Get64(b, 48);
  return r;
}

Bytes Zip64EndRecordBytes(const Zip64EndRecord& r) {
  Bytes out;
  Put32(out, kZip64EndRecordSignature);
  // The size field leaves out the signature and itself, 4 + 8 bytes, so it holds 56 - 12 = 44. The
  // struct's own record_size is not used, since nothing follows the fixed fields here.
  Put64(out, kZip64EndRecordSize - 12);
  Put16(out, r.version_made_by);
  Put16(out, r.version_needed);
  Put32(out, r.disk);
  Put32(out, r.directory_disk);
  Put64(out, r.entries_on_disk);
  Put64(out, r.entries);
  Put64(out, r.directory_size);
  Put64(out, r.directory_offset);
  return out;
}

Bytes Zip64LocatorBytes(const Zip64Locator& r) {
  Bytes out;
  Put32(out, kZip64LocatorSignature);
  Put32(out, r.end_record_disk);
  Put64(out, r.end_record_offset);
  Put32(out, r.disks);
  return out;
}

// Starts from the 32-bit fixed fields and replaces those that are all ones with the next 8-byte
// value of the Zip64 block. The caller must pass a whole record, as ViewCentralRecord confirms it,
// because the fixed offsets are read unchecked.
CentralRecordPlaces PlacesOf(ByteView b, const CentralRecordRef& r) {
  CentralRecordPlaces p;
  p.compressed_size = Get32(b, 20);
  p.local_header_offset = Get32(b, 42);
  // The Zip64 extra field holds, in this order, the values whose fixed
  // fields are all ones.
  const ByteView e = r.extra;
  for (std::size_t at = 0; at + 4 <= e.size();) {
    const std::uint16_t tag = Get16(e, at), size = Get16(e, at + 2);
    // A block that claims to run past the extra field ends the walk, and the fixed values stand.
    if (at + 4 + size > e.size()) break;
    if (tag == kZip64ExtraTag) {
      std::size_t v = at + 4;
      const std::size_t v_end = v + size;
      // Takes the next value and moves on. When the block is too short the field keeps its
      // 0xFFFFFFFF.
      auto next = [&](std::uint64_t& field) {
        if (v + 8 > v_end) return;
        field = Get64(e, v);
        v += 8;
      };
      // The uncompressed size is not wanted, but it comes first and must be stepped over. With
      // size and offset all ones and a compressed size of 1000, the block holds 16 bytes: the
      // first 8 are dropped here and the last 8 become the offset.
      std::uint64_t ignored = 0;
      if (Get32(b, 24) == kMax32) next(ignored);
      if (Get32(b, 20) == kMax32) {
        next(p.compressed_size);
        p.zip64_sizes = true;
      }
      if (Get32(b, 42) == kMax32) next(p.local_header_offset);
      break;
    }
    at += 4 + size;
  }
  return p;
}

// Copies the name and the Unicode name into strings, so the result does not depend on the bytes of
// `b` staying alive.
std::optional<CentralRecordView> ParseCentralRecord(ByteView b) {
  const auto ref = ViewCentralRecord(b);
  if (!ref) return std::nullopt;
  const CentralRecordPlaces places = PlacesOf(b, *ref);
  CentralRecordView r;
  r.length = ref->length;
  r.flags = Get16(b, 8);
  r.name = std::string(ref->name);
  r.compressed_size = places.compressed_size;
  r.local_header_offset = places.local_header_offset;
  r.zip64_sizes = places.zip64_sizes;
  r.extra_length = static_cast<std::uint16_t>(ref->extra.size());
  r.unicode_name = std::string(UnicodePathNameIn(ref->extra));
  return r;
}

std::optional<Bytes> WithLocalHeaderOffset(ByteView b, std::uint64_t offset) {
  Bytes out(b.begin(), b.end());
  if (Get32(b, 42) != kMax32) {
    // 0xFFFFFFFF itself is refused too, since in the fixed field it means that the offset is in
    // the Zip64 block.
    if (offset >= kMax32) return std::nullopt;
    for (int i = 0; i < 4; ++i) out[42 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(offset >> (8 * i));
    return out;
  }
  std::size_t at = kCentralRecordSize + Get16(b, 28), end = at + Get16(b, 30);
  while (at + 4 <= end) {
    std::uint16_t tag = Get16(b, at), size = Get16(b, at + 2);
    if (tag == kZip64ExtraTag) {
      // The offset follows whichever sizes are present. With both sizes all ones it starts at + 4
      // + 16; with neither, at + 4. The record keeps its length either way, as bytes are only
      // overwritten.
      std::size_t v = at + 4 + (Get32(b, 24) == kMax32 ? 8u : 0u) + (Get32(b, 20) == kMax32 ? 8u : 0u);
      if (v + 8 > at + 4 + size) return std::nullopt;
      for (int i = 0; i < 8; ++i) out[v + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(offset >> (8 * i));
      return out;
    }
    at += 4 + size;
  }
  return std::nullopt;
}

namespace {

bool SizesNeedZip64(const EntryFields& e) { return e.size >= kMax32 || e.compressed_size >= kMax32; }

// The ZIP specification's version times ten: 4.5 for Zip64, 2.0 for deflate, 1.0 otherwise.
std::uint16_t VersionNeeded(const EntryFields& e, bool zip64) {
  if (zip64) return 45;
  return e.method == 8 ? 20 : 10;
}

// Exactly 0xFFFFFFFF counts as too large, matching the >= tests that decide what goes into the
// extra field.
std::uint32_t Clamp32(std::uint64_t v) { return v >= kMax32 ? kMax32 : static_cast<std::uint32_t>(v); }

}  // namespace

Bytes LocalHeaderBytes(const EntryFields& e) {
  bool zip64 = SizesNeedZip64(e);
  Bytes extra;
  // One large size moves both into the block, as a local header must carry the two together. For a
  // size of 5 GiB packed to 1000 bytes, both fixed fields become all ones and the block holds
  // 5368709120, then 1000.
  if (zip64) {
    Put16(extra, kZip64ExtraTag);
    Put16(extra, 16);
    Put64(extra, e.size);
    Put64(extra, e.compressed_size);
  }
  extra.insert(extra.end(), e.local_extra.begin(), e.local_extra.end());
  Bytes out;
  Put32(out, kLocalHeaderSignature);
  Put16(out, VersionNeeded(e, zip64));
  Put16(out, 0);  // flags: no encryption, no data descriptor
  Put16(out, e.method);
  Put16(out, e.dos_time);
  Put16(out, e.dos_date);
  Put32(out, e.crc);
  Put32(out, zip64 ? kMax32 : static_cast<std::uint32_t>(e.compressed_size));
  Put32(out, zip64 ? kMax32 : static_cast<std::uint32_t>(e.size));
  Put16(out, static_cast<std::uint16_t>(e.name.size()));
  Put16(out, static_cast<std::uint16_t>(extra.size()));
  out.insert(out.end(), e.name.begin(), e.name.end());
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

Bytes CentralRecordBytes(const EntryFields& e) {
  // Only the fields that overflow go into the extra field, in this order.
  Bytes values;
  if (e.size >= kMax32) Put64(values, e.size);
  if (e.compressed_size >= kMax32) Put64(values, e.compressed_size);
  if (e.local_header_offset >= kMax32) Put64(values, e.local_header_offset);
  bool zip64 = !values.empty();
  Bytes extra;
  if (zip64) {
    Put16(extra, kZip64ExtraTag);
    Put16(extra, static_cast<std::uint16_t>(values.size()));
    extra.insert(extra.end(), values.begin(), values.end());
  }
  // A large offset alone raises this to 45, while the same entry's local header, which has no
  // offset, can still say 20 or 10.
  std::uint16_t version = VersionNeeded(e, zip64);
  Bytes out;
  Put32(out, kCentralRecordSignature);
  Put16(out, version);  // made by DOS (high byte 0), at the version it needs
  Put16(out, version);
  Put16(out, 0);
  Put16(out, e.method);
  Put16(out, e.dos_time);
  Put16(out, e.dos_date);
  Put32(out, e.crc);
  Put32(out, Clamp32(e.compressed_size));
  Put32(out, Clamp32(e.size));
  Put16(out, static_cast<std::uint16_t>(e.name.size()));
  Put16(out, static_cast<std::uint16_t>(extra.size()));
  Put16(out, 0);  // comment length
  Put16(out, 0);  // disk
  Put16(out, 0);  // internal attributes
  Put32(out, e.external_attributes);
  Put32(out, Clamp32(e.local_header_offset));
  out.insert(out.end(), e.name.begin(), e.name.end());
  out.insert(out.end(), extra.begin(), extra.end());
  return out;
}

// Reads back what LocalHeaderBytes lays out. The local header has no offset or external
// attributes, so those two fields keep their defaults.
std::optional<LocalHeaderView> ParseLocalHeader(ByteView b) {
  if (b.size() < kLocalHeaderSize || !HasSignature(b, 0, kLocalHeaderSignature)) return std::nullopt;
  std::size_t name_length = Get16(b, 26), extra_length = Get16(b, 28);
  std::size_t length = kLocalHeaderSize + name_length + extra_length;
  if (length > b.size()) return std::nullopt;
  LocalHeaderView v;
  v.length = length;
  EntryFields& e = v.fields;
  e.method = Get16(b, 8);
  e.dos_time = Get16(b, 10);
  e.dos_date = Get16(b, 12);
  e.crc = Get32(b, 14);
  e.compressed_size = Get32(b, 18);
  e.size = Get32(b, 22);
  e.name.assign(reinterpret_cast<const char*>(b.data()) + kLocalHeaderSize, name_length);
  std::size_t extra_at = kLocalHeaderSize + name_length, extra_end = extra_at + extra_length;
  // The Zip64 block is recognised only as the first one, with both sizes in it: 4 bytes of tag and
  // length plus 16 of values. It is then left out of local_extra, so that writing the fields again
  // does not add it twice.
  if (e.compressed_size == kMax32 && e.size == kMax32 && extra_length >= 20 && Get16(b, extra_at) == kZip64ExtraTag &&
      Get16(b, extra_at + 2) == 16) {
    e.size = Get64(b, extra_at + 4);
    e.compressed_size = Get64(b, extra_at + 12);
    extra_at += 20;
  }
  e.local_extra.assign(b.begin() + static_cast<std::ptrdiff_t>(extra_at),
                       b.begin() + static_cast<std::ptrdiff_t>(extra_end));
  return v;
}

}  // namespace quelt::zip
