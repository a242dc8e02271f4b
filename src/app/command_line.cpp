#include "app/command_line.h"

namespace quelt::app {

CommandLineAction ParseCommandLine(const std::vector<std::string>& args) {
  if (args.empty()) return CommandLineAction::Run;
  if (args.size() == 1 && args[0] == "--help") return CommandLineAction::Help;
  if (args.size() == 1 && args[0] == "--version") return CommandLineAction::Version;
  return CommandLineAction::Refuse;
}

std::string UsageText(const std::optional<std::string>& archiver_dos_directory) {
  std::string text =
      "Usage: quelt [--help | --version]\n"
      "\n"
      "QUELT composes a FILE_ID.DIZ description (up to 10 lines of 45 characters)\n"
      "and adds it to a ZIP archive by running the archiver. It is a full-screen\n"
      "program that takes no arguments for its work: start it in the files area.\n"
      "\n"
      "Configuration: QUELT.CFG in the current directory, or else in the first\n"
      "directory on PATH that holds one. The configuration screen saves it as\n"
      "ProgramPath\\QUELT.CFG.\n";
  if (archiver_dos_directory)
    text += "The archiver installed with QUELT lies in\n  " + *archiver_dos_directory +
            "\nwhich is the directory to give as ArchiverPath (PKZip Path Name).\n";
  text +=
      "\n"
      "Keys: E (Exit Program) in the main menu leaves QUELT; ESC leaves a screen;\n"
      "F10 saves the configuration or finishes the description.\n"
      "\n"
      "  --help     print this text and exit\n"
      "  --version  print the version and exit\n"
      "\n"
      "See quelt(1).\n";
  return text;
}

std::string VersionText(std::string_view version) { return "QUELT " + std::string(version) + "\n"; }

}  // namespace quelt::app
