#pragma once
// What a rewrite writes where: the ranges of the old file it keeps, each at
// its place in the new one, and the new bytes (entries, directory, end
// records). The new entries go where the first replaced one was, the first
// of them padded in its extra field (as zipalign pads) so that every kept
// byte after it lands at its old offset modulo 4096: copies stay aligned,
// and file systems that share blocks clone them. Pure, but for reading the
// replaced entries' local headers through `read`.
#include <cstdint>
#include <string>
#include <vector>

#include "pkzip/block_copy.h"
#include "pkzip/problem.h"
#include "pkzip/zip_reading.h"

namespace quelt::pkzip {

struct RewritePlan {
  struct Piece {
    std::uint64_t at = 0;
    Bytes bytes;
  };
  std::vector<CopyRange> kept;  // in order
  std::vector<Piece> written;   // in order, the end record last
  std::uint64_t size = 0;       // of the new file
  ArchiveTail tail;             // its directory and end records, and the names it replaces
};

// The extra field that pads a local header: its tag, as zipalign writes it.
inline constexpr std::uint16_t kAlignmentExtraTag = 0xD935;

// The new archive for `archive` (whose bytes end at `append_at`, padding
// included) with `entries` added or put in place of entries of their names,
// or why the archive can't be written anew.
Result<RewritePlan> PlanRewrite(const ArchiveLayout& archive, std::uint64_t append_at, std::vector<NewEntry> entries,
                                const ReadAt& read);

}  // namespace quelt::pkzip
