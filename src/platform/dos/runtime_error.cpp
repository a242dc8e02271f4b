#include <cstdio>

#include "platform/dos/dos_errors.h"
#include "platform/base/program_end.h"

namespace quelt::dos {

std::string RuntimeErrorReport(int number, CodeLocation where) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "Runtime error %03d at %04X:%04X.\r\n", number, where.segment, where.offset);
  return buf;
}

void RuntimeError(int number, CodeLocation where) { throw ProgramEnd{number, RuntimeErrorReport(number, where)}; }

}  // namespace quelt::dos
