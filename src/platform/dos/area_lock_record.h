#pragma once
// What the lock file of a files area says about its holder, as text that
// every machine sharing the area reads: the host and boot it runs on, the
// process that took the area, the archiver started for it, when the area was
// taken, and a count the holder raises each time it refreshes the file so
// that a waiting session can see it is still alive.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelt::dos {

// A process as this host knows it for certain: its id and its start time
// (clock ticks since boot), so a later process given the same id is never
// taken for it.
struct ProcessStamp {
  long pid = 0;
  std::uint64_t start = 0;
  friend bool operator==(const ProcessStamp&, const ProcessStamp&) = default;
};

struct AreaLockRecord {
  std::string host;  // the holder's host name
  std::string boot;  // the holder's boot id; empty where the host has none
  ProcessStamp holder;
  std::optional<ProcessStamp> archiver;  // once it has been started
  std::int64_t since = 0;                // seconds since 1970, when the area was taken
  std::uint64_t refreshed = 0;
  friend bool operator==(const AreaLockRecord&, const AreaLockRecord&) = default;
};

// One "name value" line per field after a first line naming the file's kind.
std::string FormatAreaLockRecord(const AreaLockRecord& record);
// The record of a whole, well-formed text; nothing for any other text (one
// half written, or a file of another kind).
std::optional<AreaLockRecord> ParseAreaLockRecord(std::string_view text);

}  // namespace quelt::dos
