#include "platform/dos/this_machine.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>

namespace quelt::dos {

namespace {

std::string FirstLineOf(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

// The state letter and start time from /proc/PID/stat: the fields after the
// command name, which ends at the last ')'.
struct ProcStat {
  char state = '?';
  std::uint64_t start = 0;
};

std::optional<ProcStat> ReadProcStat(long pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  if (!in) return std::nullopt;
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = all.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(all.substr(close + 1));
  ProcStat s;
  fields >> s.state;
  std::string skip;
  // Fields 4 to 21 lie between the state (3) and the start time (22).
  for (int i = 4; i <= 21; ++i) fields >> skip;
  if (!(fields >> s.start)) return std::nullopt;
  return s;
}

bool Ended(char state) { return state == 'Z' || state == 'X' || state == 'x'; }

}  // namespace

ThisMachine IdentifyThisMachine() {
  ThisMachine m;
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) == 0) m.host = name;
  if (m.host.empty()) m.host = "unknown";
  for (char& c : m.host)
    if (c <= ' ' || c >= 127) c = '_';
  m.boot = FirstLineOf("/proc/sys/kernel/random/boot_id");
  for (char c : m.boot)
    if (c <= ' ' || c >= 127) m.boot.clear();
  return m;
}

std::optional<ProcessStamp> StampOfProcess(long pid) {
  auto s = ReadProcStat(pid);
  if (!s || Ended(s->state)) return std::nullopt;
  return ProcessStamp{pid, s->start};
}

bool ProcessRuns(const ProcessStamp& process) {
  if (auto s = ReadProcStat(process.pid)) return !Ended(s->state) && s->start == process.start;
  // No /proc entry: ended, unless /proc itself can't be read here; then only
  // a process that is certainly gone counts as ended.
  if (::access("/proc/self/stat", R_OK) == 0) return false;
  return ::kill(static_cast<pid_t>(process.pid), 0) == 0 || errno == EPERM;
}

}  // namespace quelt::dos
