#pragma once
// An exclusive hold on a files area (the current directory when it is first
// tried), from just before FILE_ID.DIZ is written until the archiver started
// for it has ended, so one session's description never goes into another
// session's archive.
//
// Two locks make the hold:
// - on this machine, a flock on the directory, held open for reading while
//   the area is held (where it can be read); the handle is QUELT's alone
//   (closed on exec), so the directory is never open in the archiver;
// - on the share itself, for sessions on other machines that a flock does not
//   reach (sshfs, many network file systems): the lock file
//   kAreaLockFileName, created exclusively beside FILE_ID.DIZ, naming host,
//   boot and process (area_lock_record.h), refreshed while the archiver runs,
//   removed on release and taken over only when provably stale
//   (area_lock_verdict.h). The file is flocked as well, and its open file
//   description is what the archiver inherits (ChildPrograms::Run), so the
//   hold outlives QUELT while the archiver runs, on this machine through the
//   flock and the archiver's process named in the file.
// The lock file also holds an area that may be entered and written but not
// read, where the directory can't be opened for a flock.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/dos/area_lock_record.h"
#include "platform/dos/area_lock_verdict.h"
#include "platform/io/unique_fd.h"

namespace quelt::dos {

inline constexpr const char* kAreaLockFileName = ".quelt-area-lock";

// Who holds the area, as its lock file says.
struct AreaHolder {
  std::string host;
  long pid = 0;
  std::string since;  // local time the area was taken: "HH:MM:SS", with the date before it when not today
};

class AreaLock {
 public:
  enum class Outcome {
    Taken,        // this program holds the area now (see shortfall())
    Busy,         // another process holds it; try again later
    Unavailable,  // neither lock can be had here: the area is worked in without one
  };
  // What a Taken hold leaves open.
  enum class Shortfall {
    None,
    NoExclusiveCreate,  // the file system can't create a file exclusively: only this machine is kept out
    StaleLockStays,     // a stale lock file this user may not remove stays: only this machine is kept out
  };

  explicit AreaLock(std::uint64_t stale_after_ms = kAreaLockStaleMs);
  ~AreaLock() { Release(); }
  AreaLock(const AreaLock&) = delete;
  AreaLock& operator=(const AreaLock&) = delete;

  // Tries once, without waiting, to hold the area. The directory is opened
  // at the first try and kept: a later try holds the same directory even
  // when the current one has changed meanwhile.
  Outcome TryTake();
  // Gives the area up: the lock file goes (when it is still this program's),
  // then both locks.
  void Release();
  bool held() const { return held_; }
  Shortfall shortfall() const { return shortfall_; }
  // After Busy: the holder as its lock file names it, when it could be read.
  const std::optional<AreaHolder>& holder() const { return holder_; }

  // While held: the descriptor of the flocked lock file, for the archiver to
  // inherit; -1 when there is none.
  int descriptor_for_child() const { return held_ ? file_.get() : -1; }
  // While held: the archiver started for the area is named in the lock file.
  void NoteArchiver(long pid);
  // While held: the lock file is rewritten with its count raised, so that
  // sessions elsewhere see the holder alive.
  void Refresh();

 private:
  struct Sighting {
    bool exists = false;
    std::string text;
    std::int64_t size = -1, mtime_ns = 0;
    std::uint64_t inode = 0;
    bool file_lock_free = false;
    // The same file with the same bytes: nothing refreshed it meanwhile.
    bool SameAs(const Sighting& o) const {
      return exists == o.exists && text == o.text && size == o.size && mtime_ns == o.mtime_ns && inode == o.inode;
    }
  };
  bool OpenArea();
  // -1 taken; else the errno of the exclusive create.
  int CreateLockFile();
  // The file of that name in the area as it is now; `test_lock` also asks
  // whether its flock is free.
  Sighting Look(const char* name, bool test_lock) const;
  // Moves the stale file aside and removes it when it is still the one seen;
  // false when it can't be moved.
  bool TakeOver(const Sighting& stale);
  void WriteRecord();
  static std::uint64_t NowMs();

  std::uint64_t stale_after_ms_;
  ThisMachine here_;
  io::UniqueFd area_;  // the directory, as a path (works without read permission)
  io::UniqueFd dir_;   // the directory opened for reading, for the flock; invalid where it can't be read
  io::UniqueFd file_;  // the lock file, while held
  AreaLockRecord record_;
  bool dir_locked_ = false;
  bool held_ = false;
  Shortfall shortfall_ = Shortfall::None;
  std::optional<AreaHolder> holder_;
  Sighting seen_;
  std::uint64_t seen_since_ms_ = 0;
};

}  // namespace quelt::dos
