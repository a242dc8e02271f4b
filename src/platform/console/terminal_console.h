#pragma once
// The console on a real terminal through ncursesw.
#include <memory>
#include <string>

#include "platform/console/console.h"
#include "platform/console/console_result.h"

namespace quelt::console {

struct TerminalOptions {
  int in_fd = 0;
  int out_fd = 1;
  std::string term;  // the terminal type; empty: $TERM
};

// Takes over the terminal on standard input and output, or says in words
// why there is no usable terminal.
Result<std::unique_ptr<Console>> OpenTerminalConsole();
// The same on any terminal, such as a pseudo-terminal in a test.
Result<std::unique_ptr<Console>> OpenTerminalConsole(const TerminalOptions& options);

}  // namespace quelt::console
