#pragma once
// What this machine and its processes are, as a files area's lock file names
// them.
#include <optional>

#include "platform/dos/area_lock_record.h"
#include "platform/dos/area_lock_verdict.h"

namespace quelt::dos {

// The host name and the running system's boot id.
ThisMachine IdentifyThisMachine();
// The process as this host knows it (its start time), or nothing once it has
// ended.
std::optional<ProcessStamp> StampOfProcess(long pid);
// Whether that very process still runs here (a zombie has ended).
bool ProcessRuns(const ProcessStamp& process);

}  // namespace quelt::dos
