#pragma once
// Finds where a ZIP archive ends and what its central directory holds, the
// way readers find it: the last end record whose central directory is whole.
// Pure: the file is seen only through a read function.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pkzip/zip_format.h"

namespace quelt::pkzip {

// Up to `n` bytes of the file at `offset`; fewer only at its end.
using ReadAt = std::function<Bytes(std::uint64_t offset, std::size_t n)>;

struct DirectoryRecord {
  std::size_t at = 0;  // in ArchiveLayout::directory
  std::size_t length = 0;
  std::string name;
};

struct ArchiveLayout {
  std::uint64_t end = 0;              // first byte after the end record and its comment
  std::uint64_t directory_start = 0;  // file position of the central directory
  // File position = recorded offset + frame_shift. Not 0 when data was put in
  // front of the archive without adjusting its offsets (a self-extractor
  // made by concatenation).
  std::uint64_t frame_shift = 0;
  bool zip64 = false;
  Bytes comment;
  Bytes directory;  // the central directory's bytes
  std::vector<DirectoryRecord> records;
};

struct FoundArchive {
  std::optional<ArchiveLayout> archive;
  std::string problem;  // why there is none ("is not a ZIP archive", ...)
};

FoundArchive FindArchiveEnd(std::uint64_t file_size, const ReadAt& read);

// Whether the bytes after the archive's end are what an interrupted update
// of this archiver left there: its new local entries, then a beginning of the
// new central directory (the kept records byte for byte, then records for
// the new entries) and of the new end records. Anything else after the end
// is somebody's data and stays.
bool IsInterruptedUpdate(const ArchiveLayout& archive, std::uint64_t file_size, const ReadAt& read);

}  // namespace quelt::pkzip
