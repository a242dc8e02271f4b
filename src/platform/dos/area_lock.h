#pragma once
// An exclusive lock on a files area: the current directory, held open while
// the lock is held. Sessions of the program that work in one area take it
// from just before FILE_ID.DIZ is written until the archiver has returned,
// so one session's description never goes into another session's archive.
// The handle is closed on exec: the archiver does not inherit it, and the
// lock ends when this program releases it or ends.
#include "platform/io/unique_fd.h"

namespace quelt::dos {

class AreaLock {
 public:
  enum class Outcome {
    Taken,        // this program holds the area now
    Busy,         // another process holds it; try again later
    Unavailable,  // the directory can't be held open for a lock (not readable): go on without it
  };

  AreaLock() = default;
  AreaLock(const AreaLock&) = delete;
  AreaLock& operator=(const AreaLock&) = delete;

  // Tries once, without waiting, to lock the current directory. After Busy
  // the directory stays held, so a later try locks the same directory even
  // when the current one has changed meanwhile.
  Outcome TryTake();
  // Gives the area up (also done when the lock goes).
  void Release() {
    dir_.reset();
    held_ = false;
  }
  bool held() const { return held_ && dir_.valid(); }

 private:
  io::UniqueFd dir_;
  bool held_ = false;
};

}  // namespace quelt::dos
