#pragma once
// Copies ranges of one file into another as cheaply as the file system
// allows: the block-aligned middle of a range whose source and destination
// offsets agree modulo the block size is cloned (shared, not copied) where
// the file system shares blocks (btrfs, XFS); the rest is copied inside the
// kernel through the writer; holes of the source are left out, so a sparse
// file stays sparse.
#include <cstdint>
#include <span>

#include "pkzip/archive_writer.h"

namespace quelt::pkzip {

struct CopyRange {
  std::uint64_t from = 0;  // in the source
  std::uint64_t to = 0;    // in the destination
  std::uint64_t length = 0;
};

// Whether the file system of `fd` can clone ranges of files.
bool SharesBlocks(int fd);

// The size of the blocks that clones share: ranges aligned to it clone.
inline constexpr std::uint64_t kCloneBlock = 4096;

// 0, or the errno of the first failure.
int CopyRanges(int from_fd, int to_fd, std::span<const CopyRange> ranges, ArchiveWriter& w);

}  // namespace quelt::pkzip
