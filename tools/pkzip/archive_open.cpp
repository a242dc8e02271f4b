#include "pkzip/archive_open.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/io/durable_replace.h"
#include "platform/io/host_path.h"
#include "platform/io/same_file.h"

namespace quelt::pkzip {
namespace {

// What a link says, for a message.
std::string LinkText(const std::string& path) {
  std::string target(4096, '\0');
  ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return target;
}

// Whether another process has the file open for writing, as an upload that
// is still arriving does: a read lease is refused exactly then. Where the
// file system or the user can't take leases, nothing is known.
bool OpenForWritingElsewhere(int read_only_fd) {
  if (::fcntl(read_only_fd, F_SETLEASE, F_RDLCK) == 0) {
    ::fcntl(read_only_fd, F_SETLEASE, F_UNLCK);
    return false;
  }
  return errno == EAGAIN;
}

constexpr const char* kUnchanged = "; it was left unchanged";

NotOpened Refused(std::string why) { return NotOpened{OpenOutcome::Refused, std::move(why)}; }
NotOpened Refused(const char* what, int error) {
  return Refused(std::string(what) + std::strerror(error) + kUnchanged);
}

// What the path names, looked at before it is opened: `link` for the name
// itself, which may be a symbolic link.
std::optional<NotOpened> ExamineNamed(const std::string& path, struct stat& link) {
  struct stat st {};
  if (::lstat(path.c_str(), &link) != 0) {
    if (errno == ENOENT) return NotOpened{OpenOutcome::Missing, {}};
    return Refused("cannot be examined: ", errno);
  }
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT && S_ISLNK(link.st_mode))
      return Refused("is a symbolic link that names nothing (" + LinkText(path) + " does not exist); nothing was made");
    return Refused("cannot be examined: ", errno);
  }
  if (S_ISDIR(st.st_mode)) return Refused(std::string("is a directory, not an archive") + kUnchanged);
  if (!S_ISREG(st.st_mode)) return Refused(std::string("is not a regular file") + kUnchanged);
  // A read-only archive stays as it is even for a user the host would let
  // write it, as on DOS.
  if ((st.st_mode & S_IWUSR) == 0) return Refused(std::string("is read-only") + kUnchanged);
  return std::nullopt;
}

// Opens and locks the file the path names into `held.locked`, and checks
// that the file held is still the one to update.
std::optional<NotOpened> LockNamed(const std::string& path, const std::optional<ArchiveIdentity>& expected,
                                   HeldArchive& held) {
  held.locked.reset(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!held.locked.valid()) {
    if (errno == ENOENT) return NotOpened{OpenOutcome::Changed, {}};
    return Refused("cannot be opened: ", errno);
  }
  // Two runs on one archive would append over each other.
  if (::flock(held.locked.get(), LOCK_EX) != 0) return Refused("cannot be locked: ", errno);
  if (::fstat(held.locked.get(), &held.st) != 0) return Refused("cannot be examined: ", errno);
  // The file held is the one to update only if QUELT chose it...
  if (expected && !expected->Names(held.st))
    return Refused(std::string("no longer names the archive QUELT chose") + kUnchanged);
  // ...and the path still names it: a run that rewrote the archive while
  // this one waited for the lock renamed a new file in.
  struct stat named {};
  if (::stat(path.c_str(), &named) != 0 || !io::SameFile(held.st, named)) {
    if (!expected) return NotOpened{OpenOutcome::Changed, {}};
    return Refused(std::string("no longer names the archive QUELT chose") + kUnchanged);
  }
  if (!S_ISREG(held.st.st_mode)) return Refused(std::string("is not a regular file") + kUnchanged);
  // Checked while this run holds no writer of its own: its own would count.
  if (OpenForWritingElsewhere(held.locked.get()))
    return Refused(std::string("is open for writing in another process (an upload still arriving?); "
                               "try again once it is complete") +
                   kUnchanged);
  return std::nullopt;
}

// Opens the held file for writing into `held.writable`.
std::optional<NotOpened> OpenWriter(const std::string& path, HeldArchive& held) {
  // The writer opens the held file itself, not the path again.
  held.writable.reset(
      ::open(("/proc/self/fd/" + std::to_string(held.locked.get())).c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!held.writable.valid() && errno == ENOENT) {
    // No /proc: the path, checked to lead to the same file.
    held.writable.reset(::open(path.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat w {};
    if (held.writable.valid() && (::fstat(held.writable.get(), &w) != 0 || !io::SameFile(w, held.st)))
      return NotOpened{OpenOutcome::Changed, {}};
  }
  if (!held.writable.valid()) return Refused("cannot be opened for writing: ", errno);
  return std::nullopt;
}

// Opens the directory the path names the archive in into `held.directory`,
// with the archive's name there.
std::optional<NotOpened> HoldDirectory(const std::string& path, HeldArchive& held) {
  io::HostPathParts parts = io::SplitHostPath(path);
  held.name = std::move(parts.name);
  held.directory.reset(::open(parts.directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!held.directory.valid()) return Refused("is in a directory that cannot be opened: ", errno);
  return std::nullopt;
}

// What a killed run left beside a linked archive's target.
void SweepBesideTarget(const std::string& path) {
  if (char* real = ::realpath(path.c_str(), nullptr)) {
    std::string target(real);
    std::free(real);
    io::UniqueFd target_dir(::open(io::SplitHostPath(target).directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (target_dir.valid()) io::SweepLeftovers(target_dir.get());
  }
}

}  // namespace

Expected<HeldArchive, NotOpened> OpenArchive(const std::string& path, const std::optional<ArchiveIdentity>& expected) {
  struct stat link {};
  HeldArchive held;
  std::optional<NotOpened> stop = ExamineNamed(path, link);
  if (!stop) stop = LockNamed(path, expected, held);
  if (!stop) stop = OpenWriter(path, held);
  if (!stop) stop = HoldDirectory(path, held);
  if (stop) return Fail(std::move(*stop));
  // What a killed run left beside the archive goes with the next run,
  // whatever that run does; beside a linked archive's target too.
  io::SweepLeftovers(held.directory.get());
  if (S_ISLNK(link.st_mode)) SweepBesideTarget(path);
  return held;
}

}  // namespace quelt::pkzip
