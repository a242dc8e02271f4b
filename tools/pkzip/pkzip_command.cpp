/*
 * Turns the argument list into a command, or into nothing when any argument breaks the form, and
 * holds the fixed texts the program prints. The parser touches no file: it judges paths by their
 * spelling alone, through the same function that later names the entries.
 */
#include "pkzip/pkzip_command.h"

namespace quelt::pkzip {

const char* const kPkzipUsage =
    "Usage: pkzip -a [-!] [-q] ARCHIVE FILE...\n"
    "       pkzip --help | --version\n"
    "  -a         add each FILE to ARCHIVE, which is created when it does not\n"
    "             exist; an entry of the same name (in any case) is replaced\n"
    "  -!         ask for authenticity verification (not available here: the\n"
    "             files are added without it)\n"
    "  -q         print nothing but errors (given with -a, before ARCHIVE)\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "ARCHIVE and FILE are DOS paths (C:\\FILES\\TEST.ZIP) or host paths.\n"
    "Exit codes: 0 done; 1 the archive was left unchanged; 2 a wrong command line.\n";

const char* const kNoVerificationNotice =
    "pkzip: authenticity verification needs the original archiver's registered keys and can't be had here; "
    "adding without it.";

std::string PkzipVersionText(const std::string& version) { return "pkzip (the archiver of QUELT) " + version + "\n"; }

std::optional<PkzipCommand> ParsePkzipCommand(const std::vector<std::string>& args) {
  PkzipCommand c;
  if (args.size() == 1 && args[0] == "--help") c.kind = PkzipCommand::Kind::Help;
  if (args.size() == 1 && args[0] == "--version") c.kind = PkzipCommand::Kind::Version;
  // Beside other arguments --help isn't recognised: as the first one it ends the switch loop with
  // -a unseen, and the line is refused.
  if (c.kind != PkzipCommand::Kind::Add) return c;
  bool add = false;
  std::size_t i = 0;
  // Stops at the first argument that isn't a dash and one character; a repeated switch falls
  // through to the refusal.
  for (; i < args.size() && args[i].size() == 2 && args[i][0] == '-'; ++i) {
    char s = args[i][1];
    if ((s == 'a' || s == 'A') && !add)
      add = true;
    else if (s == '!' && !c.verify)
      c.verify = true;
    else if ((s == 'q' || s == 'Q') && !c.quiet)
      c.quiet = true;
    else
      return std::nullopt;
  }
  // After "-a -q", i is 2, so four arguments are needed: the archive and at least one file.
  if (!add || args.size() < i + 2) return std::nullopt;
  c.archive = args[i];
  c.files.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
  // A path ending in a separator, such as "C:\FILES\", leaves no entry name.
  for (const std::string& f : c.files)
    if (f.empty() || EntryNameOf(f).empty()) return std::nullopt;
  return c;
}

std::string EntryNameOf(const std::string& path) {
  // The colon counts too, so "C:TEST.TXT" gives "TEST.TXT".
  std::size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace quelt::pkzip
