#pragma once
// The console on a real terminal through ncursesw.
#include <memory>
#include <string>

#include "platform/console/console.h"

namespace quelt::console {

// Takes over the terminal on standard input and output. Fails with a
// message (and nothing) when there is no usable terminal.
std::unique_ptr<Console> OpenTerminalConsole(std::string& error);

}  // namespace quelt::console
