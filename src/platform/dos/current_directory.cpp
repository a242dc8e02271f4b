// The current directory, and directories held by an open handle, so that
// going back to one never depends on the name it had.
#include "platform/dos/current_directory.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "platform/dos/dos_errors.h"

namespace quelt::dos {

HeldDirectory::~HeldDirectory() {
  if (fd_ >= 0) ::close(fd_);
}

// The host's current directory by its DOS path: "." resolved against it.
std::string CurrentDirectory::Path() const { return drive_.DosPathOf(".").value_or(""); }

std::string CurrentDirectory::WhyNotFound() const {
  if (!Path().empty()) return {};
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) {
    if (errno == ERANGE || errno == ENAMETOOLONG)
      return "it lies deeper than the " + std::to_string(PATH_MAX) + " bytes a path may hold on this host";
    if (errno == ENOENT) return "it has been removed";
    if (errno == EACCES) return "a directory above it may not be read";
    return "the host could not name it";
  }
  return "it lies outside drive C:";
}

Result<> CurrentDirectory::Change(std::string_view dos_path) {
  if (dos_path.empty()) return Fail(kPathNotFound);
  auto host = drive_.HostPath(dos_path);
  struct stat st;
  if (!host || ::stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(kPathNotFound);
  if (::chdir(host->c_str()) != 0) return Fail(errno == EACCES ? kAccessDenied : kPathNotFound);
  return {};
}

Result<> CurrentDirectory::Hold(HeldDirectory& hold) const {
  if (hold.fd_ >= 0) ::close(hold.fd_);
  hold.fd_ = -1;
  if (Path().empty()) return Fail(kPathNotFound);
  // O_PATH: a directory that may be entered but not read is held as well.
  hold.fd_ = ::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (hold.fd_ < 0) return Fail(kPathNotFound);
  return {};
}

Result<> CurrentDirectory::ReturnTo(const HeldDirectory& hold) {
  if (hold.fd_ < 0) return Fail(kPathNotFound);
  if (::fchdir(hold.fd_) != 0) return Fail(errno == EACCES ? kAccessDenied : kPathNotFound);
  // The handle still reaches a removed directory; the host then knows no
  // path for it, and nothing may be written there.
  if (Path().empty()) return Fail(kPathNotFound);
  return {};
}

}  // namespace quelt::dos
