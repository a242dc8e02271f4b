/*
 * Looks for an executable pkzip first in the installed place, then in the program's own directory,
 * and returns the directory that holds it.
 */
#include "platform/dos/installed_archiver.h"

#include <unistd.h>

#include "platform/base/program_directory.h"

#ifndef QUELT_ARCHIVER_SUBDIR
#define QUELT_ARCHIVER_SUBDIR "lib/quelt"
#endif

namespace quelt::dos {

namespace {

bool IsProgram(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

}  // namespace

std::optional<std::string> InstalledArchiverDirectory() {
  auto own = ProgramDirectory();
  if (!own) return std::nullopt;
  // bin/.. is the prefix; its lib/quelt holds the archiver once installed.
  std::string prefix = *own;
  std::size_t slash = prefix.find_last_of('/');
  // "/usr/bin" gives "/usr"; "/bin" gives an empty prefix, so that the path built next starts with
  // a single slash.
  prefix = slash == std::string::npos || slash == 0 ? std::string() : prefix.substr(0, slash);
  const std::string installed = prefix + "/" QUELT_ARCHIVER_SUBDIR;
  if (IsProgram(installed + "/pkzip")) return installed;
  if (IsProgram(*own + "/pkzip")) return own;
  return std::nullopt;
}

}  // namespace quelt::dos
