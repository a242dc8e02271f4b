// Directories held by an open handle, so that going back to one never
// depends on the name it had.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos.h"

namespace quelt::dos {

HeldDirectory::~HeldDirectory() {
  if (fd_ >= 0) ::close(fd_);
}

int Dos::HoldCurrentDirectory(HeldDirectory& hold) const {
  if (hold.fd_ >= 0) ::close(hold.fd_);
  hold.fd_ = -1;
  if (CurrentDirectory().empty()) return kPathNotFound;
  // O_PATH: a directory that may be entered but not read is held as well.
  hold.fd_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  return hold.fd_ >= 0 ? 0 : kPathNotFound;
}

int Dos::ReturnToDirectory(const HeldDirectory& hold) {
  if (hold.fd_ < 0) return kPathNotFound;
  if (::fchdir(hold.fd_) != 0) return errno == EACCES ? kAccessDenied : kPathNotFound;
  // The handle still reaches a removed directory; the host then knows no
  // path for it, and nothing may be written there.
  if (CurrentDirectory().empty()) return kPathNotFound;
  return 0;
}

}  // namespace quelt::dos
