/*
 * Turns the program's arguments into one CommandLine value and builds the texts for refusals, help
 * and version. Parsing goes over the arguments up to three times: first for an unknown option,
 * then for --insert or --show, which hand the whole line to ParseWork, and last for the plain form
 * with at most one argument. A refusal is an ordinary result whose action is Refuse, and
 * RefusalLine later words it from the two fields filled in here. Nothing in this code prints or
 * touches the file system; the caller gets strings.
 */
#include "app/command_line.h"

#include "config/config_screen.h"

namespace quelt::app {

namespace {

// RefusalLine puts the quoted argument after these words, so each must read on into it, as in:
// only --insert takes "--cut".
constexpr std::string_view kUnknownOption = "unknown option";
constexpr std::string_view kUnexpectedArgument = "unexpected argument";
constexpr std::string_view kNeedsArchive = "an archive must follow";
constexpr std::string_view kInsertOnly = "only --insert takes";
constexpr std::string_view kInsert = "--insert";
constexpr std::string_view kShow = "--show";
constexpr std::string_view kCp437 = "--cp437";
constexpr std::string_view kCut = "--cut";

// The argument is copied, but the reason is kept as a view, so it must point to text that outlives
// the result, as the literals above do.
CommandLine Refuse(const std::string& arg, std::string_view reason) {
  CommandLine line;
  line.action = CommandLineAction::Refuse;
  line.refused = arg;
  line.reason = reason;
  return line;
}

// Gives nothing for --cp437 and --cut as well as for unknown options, so callers must tell those
// two apart themselves.
std::optional<CommandLineAction> OptionAction(const std::string& arg) {
  if (arg == "-h" || arg == "--help") return CommandLineAction::Help;
  if (arg == "-V" || arg == "--version") return CommandLineAction::Version;
  if (arg == kInsert) return CommandLineAction::Insert;
  if (arg == kShow) return CommandLineAction::Show;
  return std::nullopt;
}

// A lone "-" counts as an operand, and the size test also keeps front() off an empty argument.
// "--" itself would pass as an option, so callers deal with it before asking.
bool IsOption(const std::string& arg, bool options_ended) {
  return !options_ended && arg.size() > 1 && arg.front() == '-';
}

// --insert or --show, wherever it stands, with its archive, the file of
// --insert and the two options of --insert; any other option, a second
// --insert or --show and an argument too many are refused.
CommandLine ParseWork(const std::vector<std::string>& args, CommandLineAction action, const std::string& named) {
  CommandLine line;
  line.action = action;
  std::vector<std::string> operands;
  bool options_ended = false, named_seen = false;
  for (const std::string& arg : args) {
    if (arg == "--" && !options_ended) {
      options_ended = true;
      continue;
    }
    if (!IsOption(arg, options_ended)) {
      operands.push_back(arg);
      // Checked after the push, so the argument refused is the first one too many: the third
      // operand for --insert, the second for --show.
      const std::size_t most = action == CommandLineAction::Insert ? 2 : 1;
      if (operands.size() > most) return Refuse(arg, kUnexpectedArgument);
      continue;
    }
    // The first occurrence is the option that led here and is skipped; a repeat falls through to
    // the refusal below.
    if (arg == named && !named_seen) {
      named_seen = true;
    } else if (arg == kCp437 || arg == kCut) {
      if (action != CommandLineAction::Insert) return Refuse(arg, kInsertOnly);
      (arg == kCp437 ? line.cp437 : line.cut) = true;
    } else {
      return Refuse(arg, kUnexpectedArgument);
    }
  }
  // Operands count by order alone, on either side of the option: "a.zip --insert d.txt" gives
  // archive a.zip and input d.txt. With none, the option itself is named as lacking its archive.
  if (operands.empty()) return Refuse(named, kNeedsArchive);
  line.archive = operands[0];
  if (operands.size() > 1) line.input = operands[1];
  return line;
}

}  // namespace

// One argument at most: an option or a directory ("--" ends the options, so
// a directory may start with a dash). The first argument that is wrong is
// the one named: an unknown option wherever it stands, else the first one
// after the argument that was already given.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // An unknown option is named wherever it stands (--cp437 and --cut are
  // known: ParseWork says where they belong); then --insert or --show
  // takes the whole line.
  bool ended = false;
  // This pass must finish before any other refusal, so that "dir1 dir2 -x" names -x and not dir2.
  for (const std::string& arg : args) {
    if (arg == "--" && !ended) {
      ended = true;
    } else if (IsOption(arg, ended) && !OptionAction(arg) && arg != kCp437 && arg != kCut) {
      return Refuse(arg, kUnknownOption);
    }
  }
  // The first pass may have left this set. Without the reset, "--show -- -a.zip" would miss its
  // --show and be read as the plain form.
  ended = false;
  for (const std::string& arg : args) {
    // Set before IsOption is asked, so "--" is not taken for an option, and in "-- --show" the
    // second argument stays a directory name.
    if (arg == "--") ended = true;
    auto action = IsOption(arg, ended) ? OptionAction(arg) : std::nullopt;
    // An empty optional equals neither value, so action is dereferenced only when it holds one.
    if (action == CommandLineAction::Insert || action == CommandLineAction::Show) return ParseWork(args, *action, arg);
  }
  // With no arguments this goes back as it is: action Run and no directory.
  CommandLine line;
  bool given = false;
  bool options_ended = false;
  for (const std::string& arg : args) {
    if (arg == "--" && !options_ended) {
      options_ended = true;
      continue;
    }
    const bool option = IsOption(arg, options_ended);
    std::optional<CommandLineAction> action = option ? OptionAction(arg) : std::nullopt;
    if (option && !action) return Refuse(arg, kInsertOnly);  // --cp437 or --cut without --insert
    // Options and directories share the one place, so "-h dir" refuses dir and "dir -h" refuses
    // -h.
    if (given) return Refuse(arg, kUnexpectedArgument);
    given = true;
    if (action)
      line.action = *action;
    else
      line.directory = arg;
  }
  return line;
}

std::string RefusalLine(const CommandLine& line) {
  return "quelt: " + std::string(line.reason) + " \"" + line.refused + "\"\n";
}

std::string UnenterableDirectoryLine(std::string_view directory, std::string_view words) {
  return "quelt: cannot enter the files area \"" + std::string(directory) + "\": " + std::string(words) + "\n";
}

namespace {

// A suggested directory on a line of its own, and a word when a path field
// does not show it all at once, or cannot take it.
std::string SuggestedPath(const std::string& path) {
  // Counted in bytes of the DOS path. The larger limit is tested first, since a path beyond it
  // would also pass the second test and be said merely to scroll.
  const int length = static_cast<int>(path.size());
  std::string text = "  " + path + "\n";
  if (length > config::kPathFieldLongest)
    text += "  (" + std::to_string(length) + " characters, more than the field takes: choose a shorter one)\n";
  else if (length > config::kPathFieldShown)
    text += "  (" + std::to_string(length) + " characters: the field shows " + std::to_string(config::kPathFieldShown) +
            " at a time and scrolls)\n";
  return text;
}

// NotFound leaves the switch for the last return. Without a default label, a compiler that checks
// enum switches can point out an enumerator added later.
std::string ConfigInUse(const UsageValues& values) {
  switch (values.config_place) {
    case config::ConfigPlace::CurrentDirectory:
      return "In use here: the one in the files area,\n  " + values.config_in_use + "\n";
    case config::ConfigPlace::AlongPath:
      return "In use here: the one found along PATH,\n  " + values.config_in_use + "\n";
    case config::ConfigPlace::NotFound: break;
  }
  return "None is found here: Start shows the configuration screen first.\n";
}

}  // namespace

std::string UsageText(const UsageValues& values) {
  // Adjacent literals join into one string, so each printed line needs its own newline. Option
  // names and limits are typed out here, not taken from the constants, and must be kept in step by
  // hand.
  std::string text =
      "Usage: quelt [--] [DIRECTORY]\n"
      "       quelt --insert [--cp437] [--cut] ARCHIVE [FILE]\n"
      "       quelt --show ARCHIVE\n"
      "       quelt -h | --help | -V | --version\n"
      "\n"
      "QUELT composes a FILE_ID.DIZ description (up to 10 lines of 45 characters)\n"
      "and adds it to a ZIP archive by running the archiver. It is a full-screen\n"
      "program that works in a files area: DIRECTORY, or else the current directory.\n"
      "\n"
      "  DIRECTORY      start in this files area (exit code 2 if it can't be entered)\n"
      "  -h, --help     print this text and exit\n"
      "  -V, --version  print the version and exit\n"
      "  --             ends the options: a DIRECTORY whose name begins with - follows\n"
      "  --insert ARCHIVE [FILE]\n"
      "                 without the full screen, in the current directory: the\n"
      "                 description in FILE (or standard input) written to\n"
      "                 FILE_ID.DIZ and added to ARCHIVE by the archiver, as Start\n"
      "                 does. Lines of up to 45 characters stay as they are; longer\n"
      "                 ones break after their last space within 45. Text beyond\n"
      "                 10 lines is refused, naming the first line lost.\n"
      "    --cp437      FILE is CP437 already (else: the locale's character set)\n"
      "    --cut        cut what lies beyond 10 lines, and say what was dropped\n"
      "  --show ARCHIVE print ARCHIVE's FILE_ID.DIZ as F3 in the editor loads it\n"
      "Exit codes: 0 done, 1 refused or failed (the reason on standard error),\n"
      "2 wrong use.\n"
      "\n"
      "QUELT.CFG is looked up in the files area, then in each directory on PATH.\n";
  text += ConfigInUse(values);
  // Ends without a newline after "~/bin." because the branch that follows either continues that
  // line or closes it.
  text +=
      "The configuration screen (C in the main menu) takes directories in DOS form\n"
      "(/home/sysop/files is C:\\HOME\\SYSOP\\FILES), at most 255 characters:\n"
      "QUELT Path Name (ProgramPath), where QUELT.CFG is saved: a directory you may\n"
      "write that the next start finds, which is the files area itself or one of\n"
      "yours on PATH, such as ~/bin.";
  if (values.current_dos_directory)
    text += " Started here, the files area is\n" + SuggestedPath(*values.current_dos_directory);
  else
    text += "\n";
  // Both branches end in a newline, the first through SuggestedPath, so the next piece starts on a
  // fresh line.
  if (values.archiver_dos_directory)
    text += "PKZip Path Name (ArchiverPath): the directory of the archiver installed\nwith QUELT:\n" +
            SuggestedPath(*values.archiver_dos_directory);
  else
    text += "PKZip Path Name (ArchiverPath): the directory that holds the archiver pkzip.\n";
  text +=
      "Y or N, twice: Y asks the archiver for authenticity verification (-!);\n"
      "the default ZIP comment is kept but changes nothing. N and N will do.\n"
      "\n"
      "Keys: E (Exit Program) in the main menu leaves QUELT; ESC leaves a screen;\n"
      "F10 saves the configuration or finishes the description; F3 in the\n"
      "description editor replaces the text with the chosen archive's own\n"
      "FILE_ID.DIZ (a beep when it has none that can be read).\n"
      "\n"
      "See quelt(1).\n";
  return text;
}

std::string VersionText(std::string_view version) { return "QUELT " + std::string(version) + "\n"; }

}  // namespace quelt::app
