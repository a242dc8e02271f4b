#pragma once
// The archive QUELT chose, as QUELT saw it: the device and inode numbers it
// passes in QUELT_ARCHIVE_IDENTITY ("<st_dev>:<st_ino>", decimal). With it
// set the archiver updates only that file and never makes a new one.
#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace quelt::pkzip {

inline constexpr const char* kArchiveIdentityVariable = "QUELT_ARCHIVE_IDENTITY";

struct ArchiveIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool Names(const struct stat& st) const {
    return static_cast<std::uint64_t>(st.st_dev) == device && static_cast<std::uint64_t>(st.st_ino) == inode;
  }
};

// Two decimal numbers joined by one colon, nothing else; nothing for any
// other text.
std::optional<ArchiveIdentity> ParseArchiveIdentity(std::string_view text);

}  // namespace quelt::pkzip
