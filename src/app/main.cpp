// QUELT: compose a FILE_ID.DIZ description and add it to a ZIP archive.
#include <cstdio>
#include <string>

#include "app/main_loop.h"
#include "program/program.h"
#include "platform/console/terminal_console.h"
#include "platform/dos/dos.h"
#include "platform/base/program_end.h"
#include "platform/base/message_break.h"

int main() {
  std::string error;
  auto console = quelt::console::OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "%s\n", quelt::text::BreakBetweenWords("quelt: " + error).c_str());
    return 1;
  }
  quelt::dos::Dos dos("/");
  quelt::Program program(*console, dos);
  int code = 0;
  try {
    code = quelt::app::RunMainLoop(program);
  } catch (const quelt::ProgramEnd& end) {
    // The terminal goes back first, so the report lands on a usable screen.
    // Every report (the run-time error, the window error) is broken between
    // words, so the terminal never cuts one of them in two.
    console->Suspend();
    const std::string report = quelt::text::BreakBetweenWords(end.report);
    std::fwrite(report.data(), 1, report.size(), stdout);
    if (!report.empty() && report.back() != '\n') std::fputs("\r\n", stdout);
    std::fflush(stdout);
    code = end.exit_code;
  }
  console.reset();
  return code;
}
