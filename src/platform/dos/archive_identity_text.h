#pragma once
// How QUELT tells the archiver which file it checked: the environment entry
// QUELT_ARCHIVE_IDENTITY=<device>:<inode>, both decimal. QUELT writes it, the
// archiver reads it and updates only that file; both use this one form.
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/drive.h"

namespace quelt::dos {

inline constexpr const char* kArchiveIdentityVariable = "QUELT_ARCHIVE_IDENTITY";

// "<device>:<inode>".
std::string ArchiveIdentityText(const FileIdentity& file);
// The whole environment entry, name and value.
std::string ArchiveIdentityEntry(const FileIdentity& file);
// Two decimal numbers joined by one colon, nothing else; nothing for any
// other text.
std::optional<FileIdentity> ParseArchiveIdentityText(std::string_view text);

}  // namespace quelt::dos
