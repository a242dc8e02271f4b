#pragma once
// The entry of an archive that goes by a name, found in a large archive
// without a record made of every entry it passes. The choice is
// FindEntry's over the archive listed with every local header's names
// (AddAliases): the last record whose entry goes by the name. So a walk
// over the directory's bytes notes the last record whose own names give
// it; only the records after that one can still be chosen, by a name their
// local header gives, and only their local headers are read, from the last
// back, until one gives the name.
#include <optional>
#include <string_view>

#include "platform/zip/end_record_finder.h"
#include "platform/zip/local_headers.h"

namespace quelt::zip {

// The record whose entry goes by `name` in `archive` (found with or without
// its records listed), the local headers read from `fd` (a header longer
// than its span is read again with `read`), or nothing. The record carries
// its central Unicode Path name as its alias, as a listed one does.
std::optional<DirectoryRecord> FindNamedEntry(int fd, const ArchiveLayout& archive, std::string_view name,
                                              const ReadAt& read, const CachedRead& read_cached = ReadCachedOnly);

}  // namespace quelt::zip
