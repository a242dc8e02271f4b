#pragma once
// Whether a lock file found in a files area still stands for a live holder.
// It is taken over only when that is proven: on the host and boot that wrote
// it, when neither its process nor the archiver started for it runs and no
// process here holds the file's own lock; anywhere, when this session has
// seen it unchanged (not refreshed) for the stated time. A record that can't
// be read counts as a holder on another machine.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/dos/area_lock_record.h"

namespace quelt::dos {

// A live holder refreshes its lock file this often while it holds the area;
// one that has not refreshed it for kAreaLockStaleMs is gone.
inline constexpr int kAreaLockRefreshMs = 10'000;
inline constexpr std::uint64_t kAreaLockStaleMs = 60'000;

struct ThisMachine {
  std::string host;
  std::string boot;  // empty where unknown: then nothing is proven by host and boot
};

struct LockFileSighting {
  std::optional<AreaLockRecord> record;  // nothing when unreadable or half written
  bool file_lock_free = false;           // its flock could be taken here: no process here holds it
  std::uint64_t unchanged_ms = 0;        // how long this session has seen it as it is now
};

enum class LockVerdict { Live, Stale };

LockVerdict JudgeLockFile(const LockFileSighting& seen, const ThisMachine& here,
                          const std::function<bool(const ProcessStamp&)>& runs,
                          std::uint64_t stale_after_ms = kAreaLockStaleMs);

}  // namespace quelt::dos
