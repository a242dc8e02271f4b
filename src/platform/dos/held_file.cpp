/*
 * Keeps a file reachable by descriptor while its DOS name may change: a hold starts from a checked
 * name or a descriptor handed over, and WhereNow later turns that descriptor back into a DOS path.
 */
#include "platform/dos/held_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quelt::dos {

bool HeldFile::Hold(const Drive& drive, std::string_view dos_path, const FileIdentity& expected) {
  Release();
  auto host = drive.HostPath(dos_path);
  if (!host) return false;
  io::UniqueFd fd(::open(host->c_str(), O_PATH | O_CLOEXEC));
  struct stat st;
  // The identity comes from the open descriptor, not from a second path lookup, so a rename in
  // between can't slip in another file.
  if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || IdentityOf(st) != expected) return false;
  fd_ = std::move(fd);
  identity_ = expected;
  return true;
}

void HeldFile::Adopt(io::UniqueFd fd, const FileIdentity& identity) {
  fd_ = std::move(fd);
  identity_ = identity;
}

std::optional<std::string> HeldFile::WhereNow(const Drive& drive) const {
  struct stat st;
  if (!held() || ::fstat(fd_.get(), &st) != 0 || st.st_nlink == 0) return std::nullopt;
  // The host's own record of where the handle's file is now.
  const std::string link = "/proc/self/fd/" + std::to_string(fd_.get());
  std::string host(4096, '\0');
  const ssize_t n = ::readlink(link.c_str(), host.data(), host.size());
  // readlink cuts a long path without an error, so a completely filled buffer counts as failure.
  if (n <= 0 || static_cast<std::size_t>(n) == host.size()) return std::nullopt;
  host.resize(static_cast<std::size_t>(n));
  auto dos = drive.DosPathOf(host);
  // Only a name that leads back to this very file counts.
  if (!dos || drive.IdentifyFile(*dos) != identity_) return std::nullopt;
  return dos;
}

}  // namespace quelt::dos
