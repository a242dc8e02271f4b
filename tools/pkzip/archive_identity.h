#pragma once
// The archive QUELT chose, as QUELT saw it: the device and inode numbers it
// passes in QUELT_ARCHIVE_IDENTITY ("<st_dev>:<st_ino>", decimal). With it
// set the archiver updates only that file and never makes a new one.
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/dos/archive_identity_text.h"

namespace quelt::pkzip {

using dos::kArchiveIdentityVariable;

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
