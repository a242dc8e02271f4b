#pragma once
// How the description editor names the archive: the file name of a DOS path
// without its directory, as name "." extension. The "." is always there.
#include <string>
#include <string_view>

namespace quelt::describe {

// Splits as DOS splits a path: the directory runs up to and including the
// last "\" or ":", the extension starts at the first "." after it, the name
// lies between. The name keeps at most 8 characters, the extension at most 3.
std::string ArchiveDisplayName(std::string_view path);

}  // namespace quelt::describe
