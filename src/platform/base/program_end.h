#pragma once
// Ending the program from deep inside a screen (a failed file operation, a
// window that does not fit) must still hand the terminal back before anything
// is printed. So such an ending is thrown as ProgramEnd and caught once, in
// main(), which restores the terminal, prints the report on standard error
// and exits.
#include <string>

namespace quelt {

struct ProgramEnd {
  int exit_code = 0;
  std::string report;            // its exact line, printed once the terminal is restored
  std::string explanation = {};  // a second line in words: what failed, on which file
};

}  // namespace quelt
