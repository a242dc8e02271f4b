#include "platform/dos/installed_archiver.h"

#include <unistd.h>

#include <array>

#ifndef QUELT_ARCHIVER_SUBDIR
#define QUELT_ARCHIVER_SUBDIR "lib/quelt"
#endif

namespace quelt::dos {

namespace {

std::optional<std::string> OwnDirectory() {
  std::array<char, 4096> buffer{};
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return std::nullopt;
  std::string path(buffer.data(), static_cast<std::size_t>(n));
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::nullopt;
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsProgram(const std::string& path) { return ::access(path.c_str(), X_OK) == 0; }

}  // namespace

std::optional<std::string> InstalledArchiverDirectory() {
  auto own = OwnDirectory();
  if (!own) return std::nullopt;
  // bin/.. is the prefix; its lib/quelt holds the archiver once installed.
  std::string prefix = *own;
  std::size_t slash = prefix.find_last_of('/');
  prefix = slash == std::string::npos || slash == 0 ? std::string() : prefix.substr(0, slash);
  const std::string installed = prefix + "/" QUELT_ARCHIVER_SUBDIR;
  if (IsProgram(installed + "/pkzip")) return installed;
  if (IsProgram(*own + "/pkzip")) return own;
  return std::nullopt;
}

}  // namespace quelt::dos
