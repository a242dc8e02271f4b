#include "platform/dos/this_machine.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <string>
#include <string_view>

#include "platform/io/fd_io.h"

namespace quelt::dos {

namespace {

// Both files are a line of at most a few hundred bytes. Read through the
// descriptor, not a stream: a stream would set up the C++ locales, which
// nothing else of the program needs, on every start.
constexpr std::size_t kSmallFileLimit = 4096;

std::string FirstLineOf(const char* path) {
  std::string text;
  io::ReadFileUpTo(path, kSmallFileLimit, text);
  text.resize(std::min(text.find('\n'), text.size()));
  return text;
}

// The words of a line, one at a time.
class Words {
 public:
  explicit Words(std::string_view text) : rest_(text) {}
  // The next word, or an empty one at the end.
  std::string_view Next() {
    constexpr std::string_view kBlanks = " \t\n\v\f\r";
    rest_.remove_prefix(std::min(rest_.find_first_not_of(kBlanks), rest_.size()));
    const std::string_view word = rest_.substr(0, rest_.find_first_of(kBlanks));
    rest_.remove_prefix(word.size());
    return word;
  }

 private:
  std::string_view rest_;
};

// The state letter and start time from /proc/PID/stat: the fields after the
// command name, which ends at the last ')'.
struct ProcStat {
  char state = '?';
  std::uint64_t start = 0;
};

std::optional<ProcStat> ReadProcStat(long pid) {
  std::string all;
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  if (io::ReadFileUpTo(path.c_str(), kSmallFileLimit, all) != 0) return std::nullopt;
  const auto close = all.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  Words fields(std::string_view(all).substr(close + 1));
  const std::string_view state = fields.Next();
  if (state.empty()) return std::nullopt;
  ProcStat s;
  s.state = state.front();
  // Fields 4 to 21 lie between the state (3) and the start time (22).
  for (int i = 4; i <= 21; ++i) fields.Next();
  const std::string_view start = fields.Next();
  const auto [end, error] = std::from_chars(start.data(), start.data() + start.size(), s.start);
  if (start.empty() || error != std::errc() || end != start.data() + start.size()) return std::nullopt;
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
