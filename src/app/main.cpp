// QUELT: compose a FILE_ID.DIZ description and add it to a ZIP archive.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_loop.h"
#include "program/program.h"
#include "platform/console/terminal_console.h"
#include "platform/dos/dos.h"
#include "platform/base/program_end.h"
#include "platform/dos/installed_archiver.h"
#include "platform/base/message_break.h"

#ifndef QUELT_VERSION
#define QUELT_VERSION "unknown"
#endif

namespace {

std::string Usage(quelt::dos::Dos& dos) {
  std::optional<std::string> archiver;
  if (auto host = quelt::dos::InstalledArchiverDirectory()) archiver = dos.DosPathOf(*host);
  return quelt::app::UsageText(archiver);
}

// Prints on the handed-back terminal, on standard output where the report
// has always gone: the report's own line, then the line in words, each
// broken between words so the terminal never cuts one in two.
void PrintProgramEnd(const quelt::ProgramEnd& end) {
  std::string text = end.report;
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  if (!end.explanation.empty()) text += end.explanation + "\r\n";
  text = quelt::text::BreakBetweenWords(text);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using quelt::app::CommandLineAction;
  quelt::dos::Dos dos("/");
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Answered before the terminal is opened: none of these touches it.
  switch (quelt::app::ParseCommandLine(args)) {
    case CommandLineAction::Help: {
      const std::string text = Usage(dos);
      std::fwrite(text.data(), 1, text.size(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    case CommandLineAction::Version: {
      const std::string text = quelt::app::VersionText(QUELT_VERSION);
      std::fwrite(text.data(), 1, text.size(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
    case CommandLineAction::Refuse: {
      std::fprintf(stderr, "quelt: unexpected argument \"%s\": QUELT takes no arguments\n\n", args.front().c_str());
      const std::string text = Usage(dos);
      std::fwrite(text.data(), 1, text.size(), stderr);
      return 2;
    }
    case CommandLineAction::Run: break;
  }

  std::string error;
  auto console = quelt::console::OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "%s\n", quelt::text::BreakBetweenWords("quelt: " + error).c_str());
    return 1;
  }
  quelt::Program program(*console, dos);
  int code = 0;
  try {
    code = quelt::app::RunMainLoop(program);
  } catch (const quelt::ProgramEnd& end) {
    // The terminal goes back first, so the report lands on a usable screen.
    // Every report (the run-time error, the window error) is broken between
    // words, so the terminal never cuts one of them in two.
    console->Suspend();
    PrintProgramEnd(end);
    code = end.exit_code;
  }
  console.reset();
  return code;
}
