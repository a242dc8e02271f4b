#include "platform/dos/area_lock_verdict.h"

namespace quelt::dos {

LockVerdict JudgeLockFile(const LockFileSighting& seen, const ThisMachine& here,
                          const std::function<bool(const ProcessStamp&)>& runs, std::uint64_t stale_after_ms) {
  const auto& r = seen.record;
  // The boot id is random per boot: equal ids prove the same running system,
  // where the processes can be asked. Equal host names alone prove nothing.
  if (r && !here.boot.empty() && r->host == here.host && r->boot == here.boot) {
    const bool archiver_runs = r->archiver && runs(*r->archiver);
    return seen.file_lock_free && !runs(r->holder) && !archiver_runs ? LockVerdict::Stale : LockVerdict::Live;
  }
  return seen.unchanged_ms >= stale_after_ms ? LockVerdict::Stale : LockVerdict::Live;
}

}  // namespace quelt::dos
