#pragma once
// The console on a real terminal through ncursesw.
#include <memory>
#include <string>

#include "platform/console/console.h"

namespace quelt::console {

struct TerminalOptions {
  int in_fd = 0;
  int out_fd = 1;
  std::string term;  // the terminal type; empty: $TERM
};

// Takes over the terminal on standard input and output. Fails with a
// message (and nothing) when there is no usable terminal.
std::unique_ptr<Console> OpenTerminalConsole(std::string& error);
// The same on any terminal, such as a pseudo-terminal in a test.
std::unique_ptr<Console> OpenTerminalConsole(const TerminalOptions& options, std::string& error);

}  // namespace quelt::console
