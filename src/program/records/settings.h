#pragma once
// The four settings, kept in QUELT.CFG between runs.
#include <string>

#include "platform/base/fixed_text.h"

namespace quelt::config {

struct Settings {
  // The two directories hold their whole line of QUELT.CFG: a path cut
  // short names another directory, and the program found there would run.
  std::string ProgramPath;                 // where QUELT.CFG is saved
  std::string ArchiverPath;                // the directory of PKZIP.EXE
  FixedText<20> AuthenticityVerification;  // "Y" or "N"
  FixedText<20> DefaultZipComment;         // "Y" or "N"
};

// Full path of the configuration file that the last search found, whole:
// a file deep below the root is found and read like any other, where a path
// cut at 255 characters would name another file.
using ConfigPathText = std::string;

}  // namespace quelt::config
