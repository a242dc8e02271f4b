#pragma once
// The command line. QUELT does its work in a files area: the current
// directory, or the one directory given as the single argument (as a sysop
// or a door launcher gives it). -h/--help and -V/--version answer as Linux
// programs do, and anything else is refused with the usage text, all before
// the terminal is touched. `--insert ARCHIVE [FILE]` and `--show ARCHIVE`
// do their work without the terminal.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_search.h"

namespace quelt::app {

enum class CommandLineAction { Run, Help, Version, Refuse, Insert, Show };

struct CommandLine {
  CommandLineAction action = CommandLineAction::Run;
  // Run: the files area to start in, as given; nothing for the current one.
  std::optional<std::string> directory;
  // Insert and Show: the archive, as given; Insert: the file that holds the
  // description (nothing: standard input), whether it is CP437 already, and
  // whether text beyond ten lines may be cut.
  std::string archive;
  std::optional<std::string> input;
  bool cp437 = false;
  bool cut = false;
  // Refuse: the argument that is wrong, and what is wrong with it.
  std::string refused;
  std::string_view reason;
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The first line on standard error for a refused command line:
// `quelt: unknown option "-x"`.
std::string RefusalLine(const CommandLine& line);
// The line for a files area that can't be entered, with the DOS error's words.
std::string UnenterableDirectoryLine(std::string_view directory, std::string_view words);

// The values --help gives for the configuration screen's fields, in DOS form:
// the current directory (a files area started here) and the directory that
// holds the archiver installed with QUELT, each when there is one; and the
// QUELT.CFG a Start here would use, with where it was found.
struct UsageValues {
  std::optional<std::string> current_dos_directory;
  std::optional<std::string> archiver_dos_directory;
  std::string config_in_use;  // full DOS path, empty for none
  config::ConfigPlace config_place = config::ConfigPlace::NotFound;
};

// What --help prints.
std::string UsageText(const UsageValues& values);
// What --version prints.
std::string VersionText(std::string_view version);

}  // namespace quelt::app
