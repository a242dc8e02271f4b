#pragma once
// Finds where a ZIP archive ends and what its central directory holds, the
// way readers find it: the last end record whose central directory is whole.
// Pure: the file is seen only through a read function.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/zip/zip_format.h"

namespace quelt::zip {

// Up to `n` bytes of the file at `offset`; fewer only at its end.
using ReadAt = std::function<Bytes(std::uint64_t offset, std::size_t n)>;
// Up to `n` bytes of the file at `offset` into `out`: how many, fewer only
// at its end.
using ReadInto = std::function<std::size_t(std::uint64_t offset, std::uint8_t* out, std::size_t n)>;

struct DirectoryRecord {
  std::size_t at = 0;  // in ArchiveLayout::directory
  std::size_t length = 0;
  std::string name;
  std::uint64_t local_header_offset = 0;  // in the archive's offset frame
  std::uint64_t compressed_size = 0;
  std::uint16_t flags = 0;
  bool zip64_sizes = false;
  std::uint16_t extra_length = 0;    // of the central record's extra fields
  std::vector<std::string> aliases;  // the entry's other names (entry_names.h)
};

struct ArchiveLayout {
  std::uint64_t end = 0;              // first byte after the end record and its comment
  std::uint64_t end_record_at = 0;    // file position of the end record
  std::uint64_t directory_start = 0;  // file position of the central directory
  // File position = recorded offset + frame_shift. Not 0 when data was put in
  // front of the archive without adjusting its offsets (a self-extractor
  // made by concatenation).
  std::uint64_t frame_shift = 0;
  bool zip64 = false;
  Bytes comment;
  Bytes directory;    // the central directory's bytes
  Bytes end_records;  // what follows it: Zip64 records, end record, comment
  std::vector<DirectoryRecord> records;
};

// The record of `directory` (an archive's directory bytes) at `at`, as
// ArchiveLayout::records lists it (its central Unicode Path name its one
// alias), or nothing when no whole record is there.
std::optional<DirectoryRecord> DirectoryRecordAt(ByteView directory, std::size_t at);

// The most a transfer protocol pads an archive by: two blocks of XMODEM-1K.
inline constexpr std::uint64_t kLongestPadding = 2048;

struct FoundArchive {
  std::optional<ArchiveLayout> archive;
  // Where an update appends: the file's end, which may lie after padding
  // (0x1A or NUL bytes, as XMODEM-style transfers leave them, kept as they
  // are), or the start of what an interrupted run of this archiver left.
  std::uint64_t append_at = 0;
  std::uint64_t padding = 0;          // bytes of padding after the end record
  std::uint64_t unfinished_tail = 0;  // bytes an interrupted run left, from append_at on
  std::string problem;                // why there is none ("is not a ZIP archive", ...)
};

// The archive whose end is the file's end, allowing for padding and for an
// interrupted run's tail. Anything else after the last end record is
// somebody's data: the file is refused.
FoundArchive FindArchiveEnd(std::uint64_t file_size, const ReadAt& read);
// The same, the search's blocks read with `read_into` straight into the
// buffers it keeps from block to block, rather than copied there from what
// `read` returns.
FoundArchive FindArchiveEnd(std::uint64_t file_size, const ReadAt& read, const ReadInto& read_into);

// Whether the archive found lists its directory's records, or leaves
// ArchiveLayout::records empty (each record still checked whole) for a
// reader that walks the directory's bytes itself, as one looking for a
// single entry of a large archive does.
enum class RecordList { Listed, Unlisted };
FoundArchive FindArchiveEnd(std::uint64_t file_size, const ReadAt& read, const ReadInto& read_into, RecordList list);

// The rule FindArchiveEnd keeps, at its plainest: every position from the
// file's end back, each end record there evaluated, none passed over. The
// same answer, at a cost that grows with the end records a file holds
// times the bytes each makes the search look at; for tests and benchmarks
// to hold the fast search against.
FoundArchive FindArchiveEndAtEveryPosition(std::uint64_t file_size, const ReadAt& read);

// Whether the bytes from `start` to the file's end are what an interrupted
// update of this archiver left there, proven byte for byte: local entries
// each marked for this archive at this position, then a beginning of exactly
// the central directory and end records that run was writing.
bool IsUnfinishedTail(const ArchiveLayout& archive, std::uint64_t start, std::uint64_t file_size, const ReadAt& read);

}  // namespace quelt::zip
