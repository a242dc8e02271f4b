// Running a child program directly, without a shell.
#include "platform/dos/child_programs.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dos/area_lock.h"
#include "platform/dos/dos_names.h"
#include "platform/io/unique_fd.h"

// Turns a DOS program path into a host file, builds its argument and environment lists, spawns it
// and translates the wait status into a ChildResult. Run resolves the path first, so a missing
// program costs nothing more. SplitParameters and ChildEnvironment then produce vectors of
// strings, and NullTerminatedList takes pointers into them, so those vectors must stay untouched
// until the spawn is done. The signal guard is set up just before the spawn and undone on
// whichever return ends Run.
extern char** environ;

namespace quelt::dos {

namespace {

// SIGINT and SIGQUIT are ignored while the child runs, so a Ctrl-C at the
// terminal stops the child and leaves the program standing; the old handlers
// come back afterwards.
class IgnoreTerminalSignals {
 public:
  IgnoreTerminalSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &old_int_);
    ::sigaction(SIGQUIT, &ignore, &old_quit_);
  }
  ~IgnoreTerminalSignals() {
    ::sigaction(SIGINT, &old_int_, nullptr);
    ::sigaction(SIGQUIT, &old_quit_, nullptr);
  }
  // A copy would put the old handlers back a second time, possibly while the child still runs.
  IgnoreTerminalSignals(const IgnoreTerminalSignals&) = delete;
  IgnoreTerminalSignals& operator=(const IgnoreTerminalSignals&) = delete;

 private:
  struct sigaction old_int_ {};
  struct sigaction old_quit_ {};
};

// stat follows symbolic links, so a link to a regular file counts; a directory or a failed stat
// does not. Execute permission isn't tested here, so a refusal shows up as the spawn's error.
bool IsRegular(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The strings as the null-terminated list of pointers exec takes (argv,
// envp); the pointers stay valid while the strings live unchanged.
std::vector<char*> NullTerminatedList(std::vector<std::string>& strings) {
  std::vector<char*> list;
  list.reserve(strings.size() + 1);
  for (auto& s : strings) list.push_back(s.data());
  list.push_back(nullptr);
  return list;
}

// Waits for the child to end; with an area held for it, the area's lock file
// is refreshed at its interval meanwhile. Returns 0 or the errno.
int WaitForChild(pid_t pid, int& status, AreaLock* area) {
  // A pidfd tells when the child ends without a signal handler; where the
  // kernel has none, the child is asked at short intervals instead.
  io::UniqueFd ends(area != nullptr ? static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)) : -1);
  int since_refresh_ms = 0;
  for (;;) {
    if (area != nullptr) {
      const int step_ms = ends.valid() ? kAreaLockRefreshMs : 100;
      pollfd p{ends.get(), POLLIN, 0};
      if (::poll(&p, ends.valid() ? 1 : 0, step_ms) == 0) since_refresh_ms += step_ms;
      if (since_refresh_ms >= kAreaLockRefreshMs) {
        area->Refresh();
        since_refresh_ms = 0;
      }
    }
    const pid_t r = ::waitpid(pid, &status, area != nullptr ? WNOHANG : 0);
    if (r == pid) return 0;
    if (r < 0 && errno != EINTR) return errno;
  }
}

}  // namespace

std::vector<std::string> SplitParameters(std::string_view parameters) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < parameters.size()) {
    while (i < parameters.size() && parameters[i] == ' ') ++i;
    std::size_t start = i;
    while (i < parameters.size() && parameters[i] != ' ') ++i;
    // Trailing blanks leave i equal to start, so no empty argument is added: " -o  A.ZIP " gives
    // "-o" and "A.ZIP". Only the space separates; quotes and tabs stay inside an argument.
    if (i > start) args.emplace_back(parameters.substr(start, i - start));
  }
  return args;
}

namespace {

// Without a "=", find gives npos and the whole entry is the name. The comparison made with it is
// case-sensitive.
std::string_view NameOf(std::string_view entry) { return entry.substr(0, entry.find('=')); }

}  // namespace

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& inherited,
                                          const std::vector<std::string>& extra) {
  std::vector<std::string> env;
  env.reserve(inherited.size() + extra.size());
  for (const auto& entry : inherited) {
    bool replaced = false;
    // With PATH=/bin and HOME=/r inherited and PATH=/x extra, the old PATH is dropped and the
    // result is HOME=/r, PATH=/x.
    for (const auto& e : extra) replaced = replaced || NameOf(e) == NameOf(entry);
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

std::optional<std::string> ChildPrograms::HostPathOf(std::string_view program) const {
  auto host = drive_.HostPath(program);
  if (host && IsRegular(*host)) return host;
  // Programs on this host carry no extension: PKZIP.EXE is also "pkzip".
  constexpr std::string_view kExe = ".EXE";
  // The strict ">" keeps a bare ".EXE" from being cut down to an empty name. The full name was
  // tried before this, so an existing PKZIP.EXE wins over pkzip.
  if (program.size() > kExe.size() && UpperAscii(program.substr(program.size() - kExe.size())) == kExe) {
    std::string_view bare = program.substr(0, program.size() - kExe.size());
    if (auto h = drive_.HostPath(bare); h && IsRegular(*h)) return h;
  }
  return std::nullopt;
}

ChildResult ChildPrograms::Run(std::string_view program, std::string_view parameters,
                               const std::vector<std::string>& extra_environment, AreaLock* area) const {
  ChildResult result;
  auto host = HostPathOf(program);
  if (!host) {
    result.reason = "file not found";
    return result;
  }
  std::vector<std::string> args = SplitParameters(parameters);
  args.insert(args.begin(), *host);
  std::vector<char*> argv = NullTerminatedList(args);
  std::vector<std::string> inherited;
  for (char** e = environ; *e != nullptr; ++e) inherited.emplace_back(*e);
  std::vector<std::string> env = ChildEnvironment(inherited, extra_environment);
  std::vector<char*> envp = NullTerminatedList(env);

  // The child starts with the system's default handlers for the terminal's
  // signals, whatever this program has set.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigset_t no_mask;
  sigemptyset(&no_mask);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setsigmask(&attr, &no_mask);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  // The one descriptor the child inherits: a copy without close-on-exec of
  // the lock file's, sharing its open file description and so its flock.
  io::UniqueFd lock_for_child;
  if (area != nullptr && area->descriptor_for_child() >= 0)
    lock_for_child.reset(::fcntl(area->descriptor_for_child(), F_DUPFD, 3));

  IgnoreTerminalSignals ignoring;
  pid_t pid = 0;
  int err = ::posix_spawn(&pid, host->c_str(), nullptr, &attr, argv.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  lock_for_child.reset();
  if (err != 0) {
    result.reason = std::strerror(err);
    return result;
  }
  if (area != nullptr) area->NoteArchiver(pid);
  int status = 0;
  if (int werr = WaitForChild(pid, status, area); werr != 0) {
    result.reason = std::strerror(werr);
    return result;
  }
  if (WIFEXITED(status)) {
    result.how = ChildResult::How::Exited;
    result.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    result.how = ChildResult::How::Signalled;
    result.code = WTERMSIG(status);
  }
  return result;
}

}  // namespace quelt::dos
