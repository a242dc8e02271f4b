#include "platform/dos/area_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>

#include "platform/dos/this_machine.h"
#include "platform/io/fd_io.h"

namespace quelt::dos {

namespace {

// Longer than any record; more is not a lock file of ours.
constexpr std::size_t kMostRecordBytes = 4096;

bool FlockNow(int fd, int how) {
  for (;;) {
    if (::flock(fd, how | LOCK_NB) == 0) return true;
    if (errno != EINTR) return false;
  }
}

std::string TimeText(std::int64_t since) {
  const std::time_t t = static_cast<std::time_t>(since), now = std::time(nullptr);
  std::tm at{}, today{};
  ::localtime_r(&t, &at);
  ::localtime_r(&now, &today);
  char text[32];
  const bool same_day = at.tm_year == today.tm_year && at.tm_yday == today.tm_yday;
  std::strftime(text, sizeof text, same_day ? "%H:%M:%S" : "%Y-%m-%d %H:%M:%S", &at);
  return text;
}

std::optional<AreaHolder> HolderOf(const std::optional<AreaLockRecord>& r) {
  if (!r) return std::nullopt;
  return AreaHolder{r->host, r->holder.pid, TimeText(r->since)};
}

// Exclusive create is refused outright on file systems that can't give it.
bool NoExclusiveCreateHere(int err) { return err == EINVAL || err == EOPNOTSUPP || err == ENOTSUP || err == ENOSYS; }

}  // namespace

AreaLock::AreaLock(std::uint64_t stale_after_ms) : stale_after_ms_(stale_after_ms), here_(IdentifyThisMachine()) {}

std::uint64_t AreaLock::NowMs() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

bool AreaLock::OpenArea() {
  if (area_.valid()) return true;
  area_.reset(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!area_.valid()) return false;
  // flock needs a descriptor opened for reading; O_PATH won't do.
  dir_.reset(::openat(area_.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  return true;
}

AreaLock::Outcome AreaLock::TryTake() {
  if (held_) return Outcome::Taken;
  holder_.reset();
  if (!OpenArea()) return Outcome::Unavailable;
  if (dir_.valid() && !dir_locked_) {
    if (FlockNow(dir_.get(), LOCK_EX)) {
      dir_locked_ = true;
    } else if (errno == EWOULDBLOCK) {
      holder_ = HolderOf(ParseAreaLockRecord(Look(kAreaLockFileName, false).text));
      return Outcome::Busy;
    }
  }
  // A stale file taken over makes room for one more try; a second stale one
  // (another session's, just left) waits for the next try.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const int err = CreateLockFile();
    if (err < 0) {
      held_ = true;
      shortfall_ = Shortfall::None;
      return Outcome::Taken;
    }
    if (err != EEXIST) {
      if (!dir_locked_) return Outcome::Unavailable;
      held_ = true;
      // A file system that refuses an exclusive create can't keep other
      // machines out; one that refuses the create itself (no write
      // permission, read-only) won't take FILE_ID.DIZ either.
      shortfall_ = NoExclusiveCreateHere(err) ? Shortfall::NoExclusiveCreate : Shortfall::None;
      return Outcome::Taken;
    }
    const Sighting now = Look(kAreaLockFileName, true);
    if (!now.exists) continue;  // released meanwhile
    if (!seen_.SameAs(now)) {
      seen_ = now;
      seen_since_ms_ = NowMs();
    }
    LockFileSighting sighting{ParseAreaLockRecord(now.text), now.file_lock_free, NowMs() - seen_since_ms_};
    holder_ = HolderOf(sighting.record);
    if (JudgeLockFile(sighting, here_, ProcessRuns, stale_after_ms_) == LockVerdict::Live) break;
    if (!TakeOver(now)) {
      // Stale, but not ours to move (another user's, in a sticky area):
      // waiting would never end, and no process holds it any more.
      if (!dir_locked_) return Outcome::Unavailable;
      held_ = true;
      shortfall_ = Shortfall::StaleLockStays;
      return Outcome::Taken;
    }
  }
  // Waiting holds nothing: the holder's own session is never kept from it.
  if (dir_locked_) {
    ::flock(dir_.get(), LOCK_UN);
    dir_locked_ = false;
  }
  return Outcome::Busy;
}

int AreaLock::CreateLockFile() {
  io::UniqueFd fd(::openat(area_.get(), kAreaLockFileName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd.valid()) return errno;
  // A new file: only a waiting session's look at it may hold its flock, and
  // only for a moment.
  while (::flock(fd.get(), LOCK_EX) != 0 && errno == EINTR) {
  }
  file_ = std::move(fd);
  const auto me = StampOfProcess(::getpid());
  record_ = AreaLockRecord{here_.host,
                           here_.boot,
                           me.value_or(ProcessStamp{::getpid(), 0}),
                           std::nullopt,
                           static_cast<std::int64_t>(std::time(nullptr)),
                           0};
  WriteRecord();
  return -1;
}

void AreaLock::WriteRecord() {
  const std::string text = FormatAreaLockRecord(record_);
  // In place: a reader sees the old record or the new one, or text that
  // doesn't parse and counts as a change.
  if (io::WriteAllAt(file_.get(), 0, text.data(), text.size()) != 0) return;
  // Where the cut fails, a longer old record's tail stays behind the new one:
  // the record then doesn't parse, and a reader counts it as a change.
  if (::ftruncate(file_.get(), static_cast<off_t>(text.size())) != 0) return;
}

void AreaLock::NoteArchiver(long pid) {
  if (!held_ || !file_.valid()) return;
  record_.archiver = StampOfProcess(pid).value_or(ProcessStamp{pid, 0});
  WriteRecord();
}

void AreaLock::Refresh() {
  if (!held_ || !file_.valid()) return;
  ++record_.refreshed;
  WriteRecord();
}

AreaLock::Sighting AreaLock::Look(const char* name, bool test_lock) const {
  Sighting s;
  io::UniqueFd fd(::openat(area_.get(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat st;
  if (!fd.valid()) {
    // Something that can't be opened as our file (a link, a directory) is
    // still there, and is judged by how long it stays as it is.
    if (::fstatat(area_.get(), name, &st, AT_SYMLINK_NOFOLLOW) != 0) return s;
  } else if (::fstat(fd.get(), &st) != 0) {
    return s;
  }
  s.exists = true;
  s.size = st.st_size;
  s.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  s.inode = st.st_ino;
  if (!fd.valid() || !S_ISREG(st.st_mode)) return s;
  char buf[kMostRecordBytes];
  std::size_t got = 0;
  io::ReadAllAt(fd.get(), 0, buf, sizeof buf, got);
  s.text.assign(buf, got);
  if (test_lock && FlockNow(fd.get(), LOCK_EX)) {
    s.file_lock_free = true;
    ::flock(fd.get(), LOCK_UN);
  }
  return s;
}

bool AreaLock::TakeOver(const Sighting& stale) {
  const std::string aside = std::string(kAreaLockFileName) + ".stale-" + std::to_string(::getpid());
  if (::renameat(area_.get(), kAreaLockFileName, area_.get(), aside.c_str()) != 0) return errno == ENOENT;
  // Another session may have taken the stale file over first and made its
  // own: that one is put back under its name.
  const Sighting moved = Look(aside.c_str(), false);
  if (moved.SameAs(stale) || !moved.exists) {
    ::unlinkat(area_.get(), aside.c_str(), 0);
    return true;
  }
  // Put back without replacing a newer one where links can be made.
  if (::linkat(area_.get(), aside.c_str(), area_.get(), kAreaLockFileName, 0) == 0 || errno == EEXIST)
    ::unlinkat(area_.get(), aside.c_str(), 0);
  else
    ::renameat(area_.get(), aside.c_str(), area_.get(), kAreaLockFileName);
  return true;
}

void AreaLock::Release() {
  if (file_.valid()) {
    // Removed only while the name is still this file: a session that took
    // it over keeps its own.
    struct stat mine, named;
    if (::fstat(file_.get(), &mine) == 0 &&
        ::fstatat(area_.get(), kAreaLockFileName, &named, AT_SYMLINK_NOFOLLOW) == 0 && mine.st_dev == named.st_dev &&
        mine.st_ino == named.st_ino)
      ::unlinkat(area_.get(), kAreaLockFileName, 0);
    file_.reset();
  }
  if (dir_locked_) ::flock(dir_.get(), LOCK_UN);
  dir_locked_ = false;
  held_ = false;
  shortfall_ = Shortfall::None;
}

}  // namespace quelt::dos
