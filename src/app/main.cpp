// QUELT: compose a FILE_ID.DIZ description and add it to a ZIP archive.
#include <cstdio>
#include <string>

#include "app/main_loop.h"
#include "app/program.h"
#include "platform/console/terminal_console.h"
#include "platform/dos/dos.h"
#include "platform/program_end.h"

int main() {
  std::string error;
  auto console = quelt::console::OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "quelt: %s\n", error.c_str());
    return 1;
  }
  quelt::dos::Dos dos("/");
  quelt::Program program(*console, dos);
  int code = 0;
  try {
    code = quelt::app::RunMainLoop(program);
  } catch (const quelt::ProgramEnd& end) {
    // The terminal goes back first, so the report lands on a usable screen.
    console->Suspend();
    std::fwrite(end.report.data(), 1, end.report.size(), stdout);
    if (!end.report.empty() && end.report.back() != '\n') std::fputs("\r\n", stdout);
    std::fflush(stdout);
    code = end.exit_code;
  }
  console.reset();
  return code;
}
