#pragma once
// Running a child program at a DOS path, directly, never through a shell.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/drive.h"

namespace quelt::dos {

class AreaLock;

// Outcome of running a child program.
struct ChildResult {
  enum class How { Exited, Signalled, NotStarted };
  How how = How::NotStarted;
  int code = 0;        // exit code, or signal number
  std::string reason;  // for NotStarted: why, in words ("file not found", "permission denied")
};

// The parameter text split at blanks; runs of blanks separate one argument.
std::vector<std::string> SplitParameters(std::string_view parameters);

// The environment `inherited` (NAME=value entries) with `extra` added: an
// extra entry replaces every inherited one of the same name.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& inherited,
                                          const std::vector<std::string>& extra);

class ChildPrograms {
 public:
  explicit ChildPrograms(const Drive& drive) : drive_(drive) {}

  // Runs the program at a DOS path with the parameter text split at blanks,
  // directly (never through a shell), in the current directory with the
  // environment and terminal inherited, and waits for it. A path ending in
  // ".EXE" also finds a host file of the same name without the extension.
  // SIGINT and SIGQUIT are ignored here while it runs and start with their
  // default handlers in the child. Handing the terminal over is the caller's.
  // `extra_environment` entries ("NAME=value") are added to the child's
  // environment, each replacing an inherited entry of the same name.
  // `area`, when held, is held for the child: the child inherits the lock
  // file's flocked descriptor (and nothing else of the lock), so the area
  // stays held until the child has ended even when this program is killed;
  // the lock file names the child and is refreshed while it runs.
  ChildResult Run(std::string_view program, std::string_view parameters,
                  const std::vector<std::string>& extra_environment = {}, AreaLock* area = nullptr) const;
  // The host file Run would start, or nothing.
  std::optional<std::string> HostPathOf(std::string_view program) const;

 private:
  const Drive& drive_;
};

}  // namespace quelt::dos
