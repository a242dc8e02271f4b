#include "platform/console/terminal_console.h"

namespace quelt::console {

std::unique_ptr<Console> OpenTerminalConsole(std::string& error) {
  error = "the terminal back end is not built yet";
  return nullptr;
}

}  // namespace quelt::console
