#pragma once
// What an update appends after an archive's end: the new entries, the new
// central directory (the kept records byte for byte, then the new ones), the
// Zip64 records where the counts or offsets need them, and the end record.
// Pure, so the layout is tested without files.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/zip/end_record_finder.h"
#include "platform/zip/new_entry.h"

namespace quelt::zip {

struct ArchiveTail {
  Bytes body;        // marker, entries, directory and Zip64 records: flushed before the end record
  Bytes end_record;  // written last: from then on readers see the new archive
  std::uint64_t directory_size = 0;
  std::uint64_t entries = 0;
  std::vector<std::string> replaced;  // names of the old entries it drops
};

// The tail for `archive`, written from file position `base` on (its end, or
// after padding that follows it; an empty `archive` and 0 for a new file).
// Entries whose names match, as DOS compares them, replace old entries;
// later ones replace earlier ones. An appended tail starts with the marker
// below; a file written whole (`marked` false) needs none.
ArchiveTail BuildTail(const ArchiveLayout& archive, std::uint64_t base, std::vector<NewEntry> entries,
                      bool marked = true);

// The bytes that open an appended tail and mark it as written by this
// archiver for this archive at this position: a name, the position, and
// CRC-32s of the directory and end records it follows. No reader looks at
// them (the directory points past them). A later run matches them byte for
// byte, as far as a killed run got, before it takes the bytes after an
// archive's end for an interrupted run of its own.
Bytes TailMarker(const ArchiveLayout& archive, std::uint64_t base);
inline constexpr std::size_t kTailMarkerSize = 24;
// The name that opens every marker.
inline constexpr char kTailMarkerName[9] = "QLTAIL01";

}  // namespace quelt::zip
