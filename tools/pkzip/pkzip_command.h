#pragma once
// The archiver's command line: pkzip [-q] -a [-!] ARCHIVE FILE..., or
// --help, or --version.
#include <optional>
#include <string>
#include <vector>

namespace quelt::pkzip {

struct PkzipCommand {
  enum class Kind { Add, Help, Version };
  Kind kind = Kind::Add;
  bool verify = false;  // -! asks for authenticity verification
  bool quiet = false;   // -q: nothing on the output but errors
  std::string archive;
  std::vector<std::string> files;
};

// Switches come first and, as on DOS, in either case ("-A"); nothing when
// the command line is not one this archiver takes. --help and --version
// stand alone.
std::optional<PkzipCommand> ParsePkzipCommand(const std::vector<std::string>& args);

extern const char* const kPkzipUsage;
extern const char* const kNoVerificationNotice;
// What --version prints, given the version number.
std::string PkzipVersionText(const std::string& version);

// The last component of a DOS or host path: the name the entry gets.
std::string EntryNameOf(const std::string& path);

}  // namespace quelt::pkzip
