#pragma once
// The command line. QUELT does its work without arguments; --help and
// --version answer as Linux programs do, and anything else is refused with
// the usage text, all before the terminal is touched.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelt::app {

enum class CommandLineAction { Run, Help, Version, Refuse };

CommandLineAction ParseCommandLine(const std::vector<std::string>& args);

// What --help prints. `archiver_dos_directory` is the DOS form of the
// directory that holds the archiver installed with QUELT, when there is one.
std::string UsageText(const std::optional<std::string>& archiver_dos_directory);
// What --version prints.
std::string VersionText(std::string_view version);

}  // namespace quelt::app
