#pragma once
// The archiver's command line: pkzip -a [-!] ARCHIVE FILE...
#include <optional>
#include <string>
#include <vector>

namespace quelt::pkzip {

struct PkzipCommand {
  bool verify = false;  // -! asks for authenticity verification
  std::string archive;
  std::vector<std::string> files;
};

// Switches come first and, as on DOS, in either case ("-A"); nothing when
// the command line is not one this archiver takes.
std::optional<PkzipCommand> ParsePkzipCommand(const std::vector<std::string>& args);

extern const char* const kPkzipUsage;
extern const char* const kNoVerificationNotice;

// The last component of a DOS or host path: the name the entry gets.
std::string EntryNameOf(const std::string& path);

}  // namespace quelt::pkzip
