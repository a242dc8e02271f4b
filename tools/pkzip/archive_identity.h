#pragma once
// A file QUELT checked, as QUELT saw it: the device and inode numbers it
// passes ("<st_dev>:<st_ino>", decimal) in QUELT_ARCHIVE_IDENTITY for the
// archive it chose and in QUELT_DESCRIPTION_IDENTITY for the FILE_ID.DIZ it
// saved. With the first set the archiver updates only that archive and
// never makes a new one; with the second it adds only that very file.
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/dos/archive_identity_text.h"

namespace quelt::pkzip {

using dos::kArchiveIdentityVariable;
using dos::kDescriptionIdentityVariable;

struct ArchiveIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool Names(const struct stat& st) const {
    return static_cast<std::uint64_t>(st.st_dev) == device && static_cast<std::uint64_t>(st.st_ino) == inode;
  }
};

// The variable's value as QUELT writes it; nothing for any other text.
std::optional<ArchiveIdentity> ParseArchiveIdentity(std::string_view text);

}  // namespace quelt::pkzip
