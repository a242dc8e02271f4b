#pragma once
// What an archive must be before an update goes in: every entry's local
// header names it as its directory record does (a disagreement is damage,
// which readers resolve each their own way), and no directory entry has the
// name of a file to add (extracting both would clash).
#include <optional>
#include <string>
#include <vector>

#include "pkzip/zip_reading.h"

namespace quelt::pkzip {

// Why the archive can't take files of these names, as the rest of a
// sentence that begins with the archive's name; nothing when it can.
// `headers` holds each record's local header as ReadLocalHeaders read it;
// `read` is asked only for the name a damaged header holds, to say it.
std::optional<std::string> CheckEntries(const ArchiveLayout& archive, const std::vector<std::string>& new_names,
                                        const LocalHeaders& headers, const ReadAt& read);

}  // namespace quelt::pkzip
