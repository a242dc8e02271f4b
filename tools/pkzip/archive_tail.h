#pragma once
// What an update appends after an archive's end: the new entries, the new
// central directory (the kept records byte for byte, then the new ones), the
// Zip64 records where the counts or offsets need them, and the end record.
// Pure, so the layout is tested without files.
#include <cstdint>
#include <string>
#include <vector>

#include "pkzip/end_record_finder.h"
#include "pkzip/new_entry.h"

namespace quelt::pkzip {

struct ArchiveTail {
  Bytes body;        // entries, directory and Zip64 records: flushed before the end record
  Bytes end_record;  // written last: from then on readers see the new archive
  std::uint64_t directory_size = 0;
  std::uint64_t entries = 0;
  std::vector<std::string> replaced;  // names of the old entries it drops
};

// The tail for an archive that ends at `archive.end` (an empty `archive` for
// a new file, which then starts at 0). Entries whose names match, as DOS
// compares them, replace old entries; later ones replace earlier ones.
ArchiveTail BuildTail(const ArchiveLayout& archive, std::vector<NewEntry> entries);

}  // namespace quelt::pkzip
