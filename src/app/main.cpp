// QUELT: compose a FILE_ID.DIZ description and add it to a ZIP archive.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/main_loop.h"
#include "app/script_commands.h"
#include "config/config_file.h"
#include "config/config_search.h"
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
  quelt::app::UsageValues values;
  if (std::string here = dos.current_dir.Path(); !here.empty()) values.current_dos_directory = here;
  if (auto host = quelt::dos::InstalledArchiverDirectory()) values.archiver_dos_directory = dos.DosPathOf(*host);
  values.config_in_use = quelt::config::FindConfig(dos).value_or("");
  values.config_place = quelt::config::PlaceOfConfig(values.config_in_use, dos.current_dir.Path());
  return quelt::app::UsageText(values);
}

// Makes the files area given on the command line current.
quelt::dos::Result<> EnterFilesArea(quelt::dos::Dos& dos, const std::string& directory) {
  auto dos_path = directory.empty() ? std::nullopt : dos.DosPathOf(directory);
  if (!dos_path) return quelt::Fail(quelt::dos::kPathNotFound);
  return dos.current_dir.Change(*dos_path);
}

// Prints on the handed-back terminal, on standard output where the report
// has always gone: the report's own line, then the line in words, each
// broken between words so the terminal never cuts one in two, in the
// terminal's character set (the line in words may name a path typed in
// CP437).
void PrintProgramEnd(const quelt::ProgramEnd& end, const quelt::console::Console& console) {
  std::string text = end.report;
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  if (!end.explanation.empty()) text += end.explanation + "\r\n";
  text = console.TerminalText(quelt::text::BreakBetweenWords(text));
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using quelt::app::CommandLineAction;
  quelt::dos::Dos dos("/");
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Answered before the terminal is opened: none of these touches it.
  const quelt::app::CommandLine line = quelt::app::ParseCommandLine(args);
  switch (line.action) {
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
      const std::string text = quelt::app::RefusalLine(line) + "\n" + Usage(dos);
      std::fwrite(text.data(), 1, text.size(), stderr);
      return 2;
    }
    case CommandLineAction::Insert: return quelt::app::InsertCommand(dos, line);
    case CommandLineAction::Show: return quelt::app::ShowCommand(line);
    case CommandLineAction::Run: break;
  }
  if (line.directory) {
    if (const auto entered = EnterFilesArea(dos, *line.directory); !entered) {
      const std::string text =
          quelt::app::UnenterableDirectoryLine(*line.directory, quelt::dos::DosErrorWords(entered.error()));
      std::fwrite(text.data(), 1, text.size(), stderr);
      return 2;
    }
  }

  auto opened = quelt::console::OpenTerminalConsole();
  if (!opened) {
    std::fprintf(stderr, "%s\n", quelt::text::BreakBetweenWords("quelt: " + opened.error()).c_str());
    return 1;
  }
  std::unique_ptr<quelt::console::Console> console = std::move(opened).value();
  quelt::Program program(*console, dos);
  int code = 0;
  try {
    code = quelt::app::RunMainLoop(program);
  } catch (const quelt::ProgramEnd& end) {
    // The terminal goes back first, so the report lands on a usable screen.
    // Every report (the run-time error, the window error) is broken between
    // words, so the terminal never cuts one of them in two.
    console->Suspend();
    PrintProgramEnd(end, *console);
    code = end.exit_code;
  }
  console.reset();
  return code;
}
