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

// A read function for CheckEntries over the archive open as `fd`, with
// every local header read before: those in the page cache at once, and the
// others asked for all together, so that a cold cache fetches them side
// by side rather than one after another. `read` serves other reads.
ReadAt LocalHeaderReader(int fd, const ArchiveLayout& archive, ReadAt read);

}  // namespace quelt::pkzip
