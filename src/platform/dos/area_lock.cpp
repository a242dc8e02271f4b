#include "platform/dos/area_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

namespace quelt::dos {

AreaLock::Outcome AreaLock::TryTake() {
  if (held()) return Outcome::Taken;
  if (!dir_.valid()) {
    // flock needs a descriptor that was opened for reading; O_PATH won't do.
    dir_.reset(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir_.valid()) return Outcome::Unavailable;
  }
  for (;;) {
    if (::flock(dir_.get(), LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return Outcome::Taken;
    }
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return Outcome::Busy;
    dir_.reset();
    return Outcome::Unavailable;
  }
}

}  // namespace quelt::dos
