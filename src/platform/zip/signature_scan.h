#pragma once
// Finding a record's four-byte signature in bytes held in memory: the
// end-record search looks at every place a signature could start, so this
// is the loop its time goes to.
#include <cstdint>
#include <vector>

#include "platform/zip/zip_format.h"

namespace quelt::zip {

// Every place before `before` where `signature` (little-endian) starts and
// lies whole inside `b`, the last first, into `places` (what it held is
// replaced; a search keeps one list for all its blocks). A block of a file
// has fewer places than 2^32.
void SignaturesBack(ByteView b, std::size_t before, std::uint32_t signature, std::vector<std::uint32_t>& places);

}  // namespace quelt::zip
