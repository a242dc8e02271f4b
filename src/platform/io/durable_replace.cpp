#include "platform/io/durable_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/io/file_attributes.h"
#include "platform/io/same_file.h"

namespace quelt::io {
namespace {

constexpr int kMostLinks = 40;  // as the kernel's own limit on a chain of links

// The directory at `path` (relative to `at`), open for reading so that it
// can be flushed; a directory the caller may search but not read is held
// without that. -1 and errno on failure.
int OpenDirectoryToFlush(int at, const char* path) {
  int fd = ::openat(at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = ::openat(at, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  return fd;
}

// Splits a path into the directory it is in (opened relative to `dir`)
// and its last component, which must name a file, not "." or "..".
int Step(UniqueFd& dir, std::string_view path, std::string& last) {
  if (path.empty()) return ENOENT;
  std::size_t slash = path.rfind('/');
  std::string_view tail = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (tail.empty() || tail == "." || tail == "..") return EISDIR;
  if (slash != std::string_view::npos) {
    std::string parent(slash == 0 ? std::string_view("/") : path.substr(0, slash));
    int fd = OpenDirectoryToFlush(dir.get(), parent.c_str());
    if (fd < 0) return errno;
    dir.reset(fd);
  }
  last.assign(tail);
  return 0;
}

// Whether `name` in the directory names the file of `held` itself (a link
// to it does not).
bool NamesFile(int dir_fd, const char* name, const struct stat& held) {
  struct stat named {};
  return ::fstatat(dir_fd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, named);
}

// How many names are tried before giving up when each is taken.
constexpr int kMostAttempts = 1000;

// The name of a file while it waits for the rename: kLeftoverPrefix, its own
// inode number, and the attempt that found the name free. No other file can
// hold it by chance, since no other file has that inode: the name is the
// mark by which a sweep knows the file for a writer's of this routine.
std::string MarkedName(const struct stat& st, int attempt) {
  return std::string(kLeftoverPrefix) + std::to_string(st.st_ino) + "-" + std::to_string(attempt);
}

// The name a file made without O_TMPFILE has until it knows its inode: not
// marked, so a killed writer's is never taken for a leftover and stays.
std::string UnmarkedName(int attempt) {
  return std::string(kLeftoverPrefix) + "new-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

bool AllDigits(std::string_view s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos; }

// Whether NAME, held open as `st`, is provably a leftover of this routine
// run as this user: a name marked with the file's own inode number, and a
// file of the user the sweep runs as. Anything else, however alike its
// name, is someone's file.
bool IsOwnLeftover(std::string_view name, const struct stat& st) {
  if (!name.starts_with(kLeftoverPrefix) || st.st_uid != ::geteuid()) return false;
  name.remove_prefix(kLeftoverPrefix.size());
  const std::size_t dash = name.find('-');
  if (dash == std::string_view::npos) return false;
  const std::string_view inode = name.substr(0, dash), attempt = name.substr(dash + 1);
  return AllDigits(inode) && AllDigits(attempt) && inode == std::to_string(st.st_ino);
}

// Gives the unnamed file open as `fd` the name `name` in the directory:
// through /proc, or without /proc by descriptor (which needs a privilege).
// 0, or -1 and errno, as linkat.
int LinkUnnamed(int fd, int dir_fd, const char* name) {
  const std::string from = "/proc/self/fd/" + std::to_string(fd);
  int linked = ::linkat(AT_FDCWD, from.c_str(), dir_fd, name, AT_SYMLINK_FOLLOW);
  if (linked != 0 && errno == ENOENT) linked = ::linkat(fd, "", dir_fd, name, AT_EMPTY_PATH);
  return linked;
}

}  // namespace

int SweepLeftovers(int dir_fd) {
  int listing = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return 0;
  DIR* d = ::fdopendir(listing);
  if (d == nullptr) {
    ::close(listing);
    return 0;
  }
  int removed = 0;
  while (struct dirent* e = ::readdir(d)) {
    if (!std::string_view(e->d_name).starts_with(kLeftoverPrefix)) continue;
    // A live writer holds its file's lock; a killed one's lock went with
    // it. Only a regular file that is provably a leftover, and only while
    // the name still names the file whose lock was taken.
    UniqueFd f(::openat(dir_fd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat held {};
    if (!f.valid() || ::fstat(f.get(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
    if (!IsOwnLeftover(e->d_name, held)) continue;
    if (::flock(f.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (!NamesFile(dir_fd, e->d_name, held)) continue;
    if (::unlinkat(dir_fd, e->d_name, 0) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

Replacement::~Replacement() { Forget(); }

Replacement::Replacement(Replacement&& o) noexcept { *this = std::move(o); }

Replacement& Replacement::operator=(Replacement&& o) noexcept {
  if (this == &o) return *this;
  Forget();
  dir_ = std::move(o.dir_);
  name_ = std::move(o.name_);
  file_ = std::move(o.file_);
  old_ = std::move(o.old_);
  old_stat_ = o.old_stat_;
  has_old_ = std::exchange(o.has_old_, false);
  check_identity_ = std::exchange(o.check_identity_, false);
  attributes_failed_ = std::exchange(o.attributes_failed_, false);
  directory_flush_failed_ = std::exchange(o.directory_flush_failed_, false);
  unnamed_ = std::exchange(o.unnamed_, false);
  temp_name_ = std::exchange(o.temp_name_, std::string());
  return *this;
}

void Replacement::Forget() {
  if (!temp_name_.empty() && dir_.valid()) ::unlinkat(dir_.get(), temp_name_.c_str(), 0);
  temp_name_.clear();
  file_.reset();
}

int Replacement::Begin(int dir_fd, std::string_view name, LinkPolicy policy, Replacement& out,
                       const struct stat* expected) {
  out = Replacement();
  Replacement r;
  int fd = OpenDirectoryToFlush(dir_fd, ".");
  if (fd < 0) return errno;
  r.dir_.reset(fd);
  if (int err = Step(r.dir_, name, r.name_)) return err;
  if (int err = r.FindTarget(policy)) return err;
  if (int err = r.CheckExpected(expected)) return err;
  SweepLeftovers(r.dir_.get());
  if (int err = r.MakeNewFile()) return err;
  // The attributes now, so that a file that can't keep them is refused
  // before any content is written; again at the commit, since a write
  // drops set-id bits and file capabilities.
  int err = r.Prepare();
  out = std::move(r);
  return err;
}

// Where the new file goes: NAME, or the end of its chain of links; the old
// file there held open, where there is one.
int Replacement::FindTarget(LinkPolicy policy) {
  for (int links = 0;;) {
    struct stat st {};
    if (::fstatat(dir_.get(), name_.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? 0 : errno;  // a new file (or a dangling link's target, made)
    if (!S_ISLNK(st.st_mode)) return OpenOld(st);
    if (policy == LinkPolicy::ReplaceLink) return 0;  // a fresh file in the link's place
    if (++links > kMostLinks) return ELOOP;
    if (int err = FollowLink(st)) return err;
  }
}

// One step along the link `st` describes: the directory and name become its
// target's. A link that grew while it was read is left to be read again.
int Replacement::FollowLink(const struct stat& st) {
  std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
  ssize_t n = ::readlinkat(dir_.get(), name_.c_str(), target.data(), target.size());
  if (n < 0) return errno;
  if (static_cast<std::size_t>(n) == target.size()) return 0;  // changed meanwhile: read it again
  target.resize(static_cast<std::size_t>(n));
  return Step(dir_, target, name_);
}

// The old file, `st` being what the name held when looked at: only a regular
// file is replaced, and it is held open for its attributes.
int Replacement::OpenOld(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return EISDIR;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  int old = ::openat(dir_.get(), name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (old < 0) return errno;
  old_.reset(old);
  if (::fstat(old, &old_stat_) != 0) return errno;
  if (!S_ISREG(old_stat_.st_mode)) return EAGAIN;  // changed between the two looks
  has_old_ = true;
  return 0;
}

// The file the caller means to replace must be the one found.
int Replacement::CheckExpected(const struct stat* expected) {
  if (expected != nullptr && !has_old_) return ENOENT;
  if (expected != nullptr && !SameFile(*expected, old_stat_)) return ESTALE;
  check_identity_ = expected != nullptr;
  return 0;
}

// The file the new content goes in: unnamed where the file system has
// them, else under a temporary name. A file that replaces another is
// private until it has the old one's attributes; a new one is made as any
// new file is.
int Replacement::MakeNewFile() {
  const mode_t mode = has_old_ ? 0600 : 0666;
  int fd = ::openat(dir_.get(), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return MakeTemporaryFile(mode);
    return errno;
  }
  file_.reset(fd);
  unnamed_ = true;
  // The lock marks the file as live once it has a name.
  if (::flock(fd, LOCK_EX) != 0) return errno;
  return 0;
}

// No unnamed files here: a temporary name, locked as soon as it exists,
// then marked.
int Replacement::MakeTemporaryFile(mode_t mode) {
  for (int attempt = 0; !file_.valid(); ++attempt) {
    std::string candidate = UnmarkedName(attempt);
    int fd = ::openat(dir_.get(), candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0 && errno == EEXIST && attempt < kMostAttempts) continue;
    if (fd < 0) return errno;
    file_.reset(fd);
    temp_name_ = std::move(candidate);
  }
  if (::flock(file_.get(), LOCK_EX) != 0) return errno;
  return MarkTemporaryName();
}

// The named temporary file takes its marked name, never over another
// file. Where the file system can't rename without replacing, it keeps the
// unmarked one: a killed writer's file is then left, never taken for
// someone else's.
int Replacement::MarkTemporaryName() {
  struct stat st {};
  if (::fstat(file_.get(), &st) != 0) return errno;
  for (int attempt = 0;; ++attempt) {
    std::string marked = MarkedName(st, attempt);
    if (::renameat2(dir_.get(), temp_name_.c_str(), dir_.get(), marked.c_str(), RENAME_NOREPLACE) == 0) {
      temp_name_ = std::move(marked);
      return 0;
    }
    if (errno != EEXIST || attempt >= kMostAttempts) return 0;
  }
}

int Replacement::Prepare() {
  if (!has_old_) return 0;
  int err = CopyFileAttributes(old_.get(), old_stat_, file_.get());
  attributes_failed_ = err != 0;
  return err;
}

int Replacement::NameTemporary() {
  struct stat st {};
  if (::fstat(file_.get(), &st) != 0) return errno;
  for (int attempt = 0;; ++attempt) {
    std::string candidate = MarkedName(st, attempt);
    if (LinkUnnamed(file_.get(), dir_.get(), candidate.c_str()) == 0) {
      temp_name_ = std::move(candidate);
      unnamed_ = false;
      return 0;
    }
    if (errno != EEXIST || attempt >= kMostAttempts) return errno;
  }
}

int Replacement::Commit() {
  if (!file_.valid()) return EBADF;
  if (int err = Prepare()) return err;
  if (::fsync(file_.get()) != 0) return errno;
  if (unnamed_)
    if (int err = NameTemporary()) return err;
  if (check_identity_) {
    // The caller's file must still be the one the name holds.
    if (!NamesFile(dir_.get(), name_.c_str(), old_stat_)) {
      Forget();
      return ESTALE;
    }
  }
  if (::renameat(dir_.get(), temp_name_.c_str(), dir_.get(), name_.c_str()) != 0) {
    int err = errno;
    Forget();
    return err;
  }
  temp_name_.clear();
  file_.reset();
  return FlushDirectory();
}

// After the rename or link: the directory on the disk, so that the new name
// outlives a power loss. A directory held without read access (O_PATH,
// EBADF) or on a file system that can't flush one (EINVAL) is as durable as
// the file system makes it on its own; any other failure is the caller's
// to report, the new file being in place but perhaps not on the disk.
int Replacement::FlushDirectory() {
  if (::fsync(dir_.get()) == 0 || errno == EBADF || errno == EINVAL) return 0;
  directory_flush_failed_ = true;
  return errno;
}

int Replacement::CommitIfAbsent() {
  if (!file_.valid()) return EBADF;
  if (int err = Prepare()) return err;
  if (::fsync(file_.get()) != 0) return errno;
  int linked = 0;
  if (unnamed_) {
    linked = LinkUnnamed(file_.get(), dir_.get(), name_.c_str());
  } else {
    linked = ::linkat(dir_.get(), temp_name_.c_str(), dir_.get(), name_.c_str(), 0);
  }
  if (linked != 0) {
    int err = errno;
    Forget();
    return err;
  }
  Forget();  // the temporary name, where there was one
  return FlushDirectory();
}

}  // namespace quelt::io
