#pragma once
// Running a child program at a DOS path, directly, never through a shell.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/drive.h"

namespace quelt::dos {

// Outcome of running a child program.
struct ChildResult {
  enum class How { Exited, Signalled, NotStarted };
  How how = How::NotStarted;
  int code = 0;        // exit code, or signal number
  std::string reason;  // for NotStarted: why, in words ("file not found", "permission denied")
};

// The parameter text split at blanks; runs of blanks separate one argument.
std::vector<std::string> SplitParameters(std::string_view parameters);

class ChildPrograms {
 public:
  explicit ChildPrograms(const Drive& drive) : drive_(drive) {}

  // Runs the program at a DOS path with the parameter text split at blanks,
  // directly (never through a shell), in the current directory with the
  // environment and terminal inherited, and waits for it. A path ending in
  // ".EXE" also finds a host file of the same name without the extension.
  // SIGINT and SIGQUIT are ignored here while it runs and start with their
  // default handlers in the child. Handing the terminal over is the caller's.
  ChildResult Run(std::string_view program, std::string_view parameters) const;
  // The host file Run would start, or nothing.
  std::optional<std::string> HostPathOf(std::string_view program) const;

 private:
  const Drive& drive_;
};

}  // namespace quelt::dos
