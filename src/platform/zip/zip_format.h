#pragma once
// The ZIP records the stand-in archiver reads and writes: end record, Zip64
// end record and locator, central-directory record and local header. Pure:
// bytes in, values out, and values in, bytes out (little-endian throughout).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_timestamp.h"

namespace quelt::zip {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr std::uint32_t kCentralRecordSignature = 0x02014b50;
inline constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
inline constexpr std::uint32_t kZip64EndRecordSignature = 0x06064b50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
// Precedes a central directory that is encrypted or compressed.
inline constexpr std::uint32_t kArchiveExtraDataSignature = 0x08064b50;

inline constexpr std::size_t kLocalHeaderSize = 30;
inline constexpr std::size_t kCentralRecordSize = 46;
inline constexpr std::size_t kEndRecordSize = 22;
inline constexpr std::size_t kZip64EndRecordSize = 56;
inline constexpr std::size_t kZip64LocatorSize = 20;

inline constexpr std::uint16_t kMax16 = 0xFFFF;
inline constexpr std::uint32_t kMax32 = 0xFFFFFFFF;
inline constexpr std::uint16_t kZip64ExtraTag = 0x0001;

// Inline: the end-record search reads fields of every candidate record.
inline std::uint16_t Get16(ByteView b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
inline std::uint32_t Get32(ByteView b, std::size_t at) {
  return static_cast<std::uint32_t>(Get16(b, at)) | (static_cast<std::uint32_t>(Get16(b, at + 2)) << 16);
}
inline std::uint64_t Get64(ByteView b, std::size_t at) {
  return static_cast<std::uint64_t>(Get32(b, at)) | (static_cast<std::uint64_t>(Get32(b, at + 4)) << 32);
}
void Put16(Bytes& out, std::uint16_t v);
void Put32(Bytes& out, std::uint32_t v);
void Put64(Bytes& out, std::uint64_t v);
inline bool HasSignature(ByteView b, std::size_t at, std::uint32_t signature) {
  return at + 4 <= b.size() && Get32(b, at) == signature;
}

// An end record's fixed fields.
struct EndRecordFields {
  std::uint16_t disk = 0;
  std::uint16_t directory_disk = 0;
  std::uint16_t entries_on_disk = 0;
  std::uint16_t entries = 0;
  std::uint32_t directory_size = 0;
  std::uint32_t directory_offset = 0;
  std::uint16_t comment_length = 0;
};
struct EndRecord : EndRecordFields {
  Bytes comment;  // written after the fixed fields
};
// `b` starts at the signature. Nothing when it is not there or the 22 fixed
// bytes are not all given. Inline: the end-record search parses every
// candidate, and reads a comment only for the record it settles on.
inline std::optional<EndRecordFields> ParseEndRecordFields(ByteView b) {
  if (b.size() < kEndRecordSize || !HasSignature(b, 0, kEndRecordSignature)) return std::nullopt;
  return EndRecordFields{Get16(b, 4), Get16(b, 6), Get16(b, 8), Get16(b, 10), Get32(b, 12), Get32(b, 16), Get16(b, 20)};
}
Bytes EndRecordBytes(const EndRecord& r);

struct Zip64EndRecord {
  std::uint64_t record_size = kZip64EndRecordSize - 12;  // counts from after this field
  std::uint16_t version_made_by = 45;
  std::uint16_t version_needed = 45;
  std::uint32_t disk = 0;
  std::uint32_t directory_disk = 0;
  std::uint64_t entries_on_disk = 0;
  std::uint64_t entries = 0;
  std::uint64_t directory_size = 0;
  std::uint64_t directory_offset = 0;
};
std::optional<Zip64EndRecord> ParseZip64EndRecord(ByteView b);
Bytes Zip64EndRecordBytes(const Zip64EndRecord& r);

struct Zip64Locator {
  std::uint32_t end_record_disk = 0;
  std::uint64_t end_record_offset = 0;
  std::uint32_t disks = 1;
};
// Inline: the end-record search looks for one before every candidate.
inline std::optional<Zip64Locator> ParseZip64Locator(ByteView b) {
  if (b.size() < kZip64LocatorSize || !HasSignature(b, 0, kZip64LocatorSignature)) return std::nullopt;
  return Zip64Locator{Get32(b, 4), Get64(b, 8), Get32(b, 16)};
}
Bytes Zip64LocatorBytes(const Zip64Locator& r);

// What the archiver needs of one central-directory record it keeps: its
// length (to copy it byte for byte) and its name (to find a replaced entry).
struct CentralRecordView {
  std::size_t length = 0;
  std::uint16_t flags = 0;
  std::string name;
  std::uint64_t compressed_size = 0;
  std::uint64_t local_header_offset = 0;  // in the archive's offset frame
  bool zip64_sizes = false;               // the sizes are in a Zip64 extra field
  std::uint16_t extra_length = 0;
  std::string unicode_name;  // from an Info-ZIP Unicode Path extra field, if there is one
};
// A record's name and extra fields seen in place, nothing copied: for a
// walk over every record of a large directory that keeps none of them.
struct CentralRecordRef {
  std::size_t length = 0;
  std::string_view name;
  ByteView extra;
};
// `b` starts at the signature; nothing when the record is not whole.
// Inline: a walk over a directory views every record.
inline std::optional<CentralRecordRef> ViewCentralRecord(ByteView b) {
  if (b.size() < kCentralRecordSize || !HasSignature(b, 0, kCentralRecordSignature)) return std::nullopt;
  const std::size_t name_length = Get16(b, 28), extra_length = Get16(b, 30);
  const std::size_t length = kCentralRecordSize + name_length + extra_length + Get16(b, 32);
  if (length > b.size()) return std::nullopt;
  return CentralRecordRef{length,
                          std::string_view(reinterpret_cast<const char*>(b.data()) + kCentralRecordSize, name_length),
                          b.subspan(kCentralRecordSize + name_length, extra_length)};
}
// The values of a record `r` views (whole, from `b` on) that a Zip64 extra
// field may hold.
struct CentralRecordPlaces {
  std::uint64_t compressed_size = 0;
  std::uint64_t local_header_offset = 0;  // in the archive's offset frame
  bool zip64_sizes = false;               // the sizes are in a Zip64 extra field
};
CentralRecordPlaces PlacesOf(ByteView b, const CentralRecordRef& r);
std::optional<CentralRecordView> ParseCentralRecord(ByteView b);
// The record `b` (one whole record) with its local header offset changed,
// where the offset lives: in the fixed field, or in the Zip64 extra field.
// Nothing when the new offset does not fit there.
std::optional<Bytes> WithLocalHeaderOffset(ByteView b, std::uint64_t offset);

// A new entry as both its local header and its central record describe it.
struct EntryFields {
  std::string name;
  std::uint16_t method = 0;  // 0 stored, 8 deflated
  std::uint16_t dos_time = 0;
  std::uint16_t dos_date = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t size = 0;
  std::uint64_t local_header_offset = 0;     // in the archive's offset frame
  std::uint32_t external_attributes = 0x20;  // DOS archive bit
  Bytes local_extra;                         // more extra fields of the local header, after any Zip64 one
};
// A local header as `LocalHeaderBytes` writes it, read back: its fields and
// its length. Nothing when the header is not whole.
struct LocalHeaderView {
  EntryFields fields;
  std::size_t length = 0;
};
std::optional<LocalHeaderView> ParseLocalHeader(ByteView b);
// The local header, with a Zip64 extra field when a size needs one.
Bytes LocalHeaderBytes(const EntryFields& e);
// The central record, with a Zip64 extra field for the sizes or the offset
// that do not fit 32 bits.
Bytes CentralRecordBytes(const EntryFields& e);

// An entry's modification time, packed as DOS packs it.
using DosStamp = dos::DosTimestamp;

}  // namespace quelt::zip
