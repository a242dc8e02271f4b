/*
 * Identifies a file by its device and inode after following symbolic links, so different names of
 * one file compare equal.
 */
#include <sys/stat.h>

#include "platform/dos/dos.h"

namespace quelt::dos {

std::optional<FileIdentity> Dos::IdentifyFile(std::string_view dos_path) const {
  auto host = HostPath(dos_path);
  struct stat st;
  if (!host || ::stat(host->c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

}  // namespace quelt::dos
