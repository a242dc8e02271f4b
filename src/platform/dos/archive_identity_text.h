#pragma once
// How QUELT tells the archiver which files it checked: the environment
// entries QUELT_ARCHIVE_IDENTITY=<device>:<inode> for the archive and
// QUELT_DESCRIPTION_IDENTITY=<device>:<inode> for the FILE_ID.DIZ it saved,
// both numbers decimal. QUELT writes them, the archiver reads them and
// updates only that archive with only that file; both use this one form.
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/drive.h"

namespace quelt::dos {

inline constexpr const char* kArchiveIdentityVariable = "QUELT_ARCHIVE_IDENTITY";
inline constexpr const char* kDescriptionIdentityVariable = "QUELT_DESCRIPTION_IDENTITY";

// "<device>:<inode>".
std::string ArchiveIdentityText(const FileIdentity& file);
// The whole environment entry: `variable` (one of the two above), "=" and
// the identity.
std::string IdentityEntry(const char* variable, const FileIdentity& file);
// Two decimal numbers joined by one colon, nothing else; nothing for any
// other text.
std::optional<FileIdentity> ParseArchiveIdentityText(std::string_view text);

}  // namespace quelt::dos
