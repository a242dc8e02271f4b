#pragma once
// Ending the program from deep inside a screen (a failed file operation, a
// window that does not fit) must still hand the terminal back before anything
// is printed. So such an ending is thrown as ProgramEnd and caught once, in
// main(), which restores the terminal, prints the report and exits.
#include <string>

namespace quelt {

struct ProgramEnd {
  int exit_code = 0;
  std::string report;  // printed on standard output after the terminal is restored
};

}  // namespace quelt
