#pragma once
// What an archive must be before an update goes in: every entry's local
// header names it as its directory record does (a disagreement is damage,
// which readers resolve each their own way), and no directory entry has the
// name of a file to add (extracting both would clash).
#include <string>
#include <vector>

#include "pkzip/problem.h"
#include "pkzip/zip_reading.h"

namespace quelt::pkzip {

// Whether the archive can take files of these names, or why not.
// `headers` holds each record's local header as ReadLocalHeaders read it;
// `read` is asked only for the name a damaged header holds, to say it.
Result<> CheckEntries(const ArchiveLayout& archive, const std::vector<std::string>& new_names,
                      const LocalHeaders& headers, const ReadAt& read);

}  // namespace quelt::pkzip
