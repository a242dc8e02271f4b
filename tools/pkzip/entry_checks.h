#pragma once
// What an archive must be before an update goes in: every entry's local
// header names it as its directory record does (a disagreement is damage,
// which readers resolve each their own way), and no directory entry has the
// name of a file to add (extracting both would clash).
#include <optional>
#include <string>
#include <vector>

#include "pkzip/end_record_finder.h"

namespace quelt::pkzip {

// Why the archive can't take files of these names, as the rest of a
// sentence that begins with the archive's name; nothing when it can.
std::optional<std::string> CheckEntries(const ArchiveLayout& archive, const std::vector<std::string>& new_names,
                                        const ReadAt& read);

// Asks the kernel for every local header of the archive open as `fd` at
// once, before CheckEntries reads them one by one: a cold cache then
// fetches them side by side rather than one after another. (A read that
// only takes cached pages, RWF_NOWAIT, would spare the cached case these
// calls, but btrfs blocks on it.)
void PrefetchLocalHeaders(int fd, const ArchiveLayout& archive);

}  // namespace quelt::pkzip
