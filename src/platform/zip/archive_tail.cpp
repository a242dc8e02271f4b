/*
 * Lays out an archive's new end in memory and in file order: `base` plus the body's size so far is
 * the position of the next byte, so each offset is taken just before its part is appended. The
 * marker's checksums tie the tail to the directory and end records it follows. The end record is
 * returned apart from the body.
 */
#include "platform/zip/archive_tail.h"

#include <zlib.h>

#include <algorithm>
#include <string_view>

#include "platform/zip/entry_names.h"

namespace quelt::zip {
namespace {

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

std::uint32_t Crc(const Bytes& b) {
  return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), b.data(), static_cast<uInt>(b.size())));
}

}  // namespace

Bytes TailMarker(const ArchiveLayout& archive, std::uint64_t base) {
  Bytes m;
  // The view stops at the closing NUL, so the marker is 8 + 8 + 4 + 4 = 24 bytes.
  for (char c : std::string_view(kTailMarkerName)) m.push_back(static_cast<std::uint8_t>(c));
  Put64(m, base);
  Put32(m, Crc(archive.directory));
  Put32(m, Crc(archive.end_records));
  return m;
}

ArchiveTail BuildTail(const ArchiveLayout& archive, std::uint64_t base, std::vector<NewEntry> entries, bool marked) {
  // Of two new entries with one name the later is the one that counts.
  std::vector<NewEntry> unique;
  for (auto& e : entries) {
    // Names A, B, A leave B, A: the later entry also takes the later place.
    std::erase_if(unique, [&](const NewEntry& u) { return SameEntryName(u.fields.name, e.fields.name); });
    unique.push_back(std::move(e));
  }
  // An old entry that goes by a new entry's name under any of its names.
  auto is_new = [&](const DirectoryRecord& r) {
    return std::any_of(unique.begin(), unique.end(), [&](const NewEntry& u) { return EntryNamed(r, u.fields.name); });
  };

  ArchiveTail t;
  // Kept records are copied unchanged, so new offsets must count from the same start: with a shift
  // of 1000, an entry at 5024 is recorded at 4024.
  const std::uint64_t shift = archive.frame_shift;
  if (marked) t.body = TailMarker(archive, base);
  Bytes new_records;
  for (NewEntry& e : unique) {
    e.fields.local_header_offset = base + t.body.size() - shift;
    Append(t.body, LocalHeaderBytes(e.fields));
    Append(t.body, e.data);
    Append(new_records, CentralRecordBytes(e.fields));
  }

  const std::uint64_t directory_at = base + t.body.size();
  for (const DirectoryRecord& r : archive.records) {
    if (is_new(r)) {
      t.replaced.push_back(r.name);
      continue;
    }
    auto from = archive.directory.begin() + static_cast<std::ptrdiff_t>(r.at);
    t.body.insert(t.body.end(), from, from + static_cast<std::ptrdiff_t>(r.length));
    ++t.entries;
  }
  Append(t.body, new_records);
  t.entries += unique.size();
  // Measured before the Zip64 records, which are no part of the directory.
  t.directory_size = base + t.body.size() - directory_at;
  const std::uint64_t directory_offset = directory_at - shift;

  // A limit itself is already too large, since it sends readers to the Zip64 record.
  bool zip64 = t.entries >= kMax16 || t.directory_size >= kMax32 || directory_offset >= kMax32;
  if (zip64) {
    const std::uint64_t zip64_end_at = base + t.body.size();
    Zip64EndRecord z;
    z.entries_on_disk = z.entries = t.entries;
    z.directory_size = t.directory_size;
    z.directory_offset = directory_offset;
    Append(t.body, Zip64EndRecordBytes(z));
    Zip64Locator loc;
    loc.end_record_offset = zip64_end_at - shift;
    Append(t.body, Zip64LocatorBytes(loc));
  }
  EndRecord end;
  // Each field is capped by itself: 70,000 entries become 65,535 while a small size and offset
  // stay exact.
  end.entries_on_disk = end.entries = static_cast<std::uint16_t>(std::min<std::uint64_t>(t.entries, kMax16));
  end.directory_size = static_cast<std::uint32_t>(std::min<std::uint64_t>(t.directory_size, kMax32));
  end.directory_offset = static_cast<std::uint32_t>(std::min<std::uint64_t>(directory_offset, kMax32));
  end.comment = archive.comment;
  t.end_record = EndRecordBytes(end);
  return t;
}

}  // namespace quelt::zip
