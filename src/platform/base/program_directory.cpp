/*
 * Finds the program's directory by resolving the /proc/self/exe link and cutting off the last path
 * component.
 */
#include "platform/base/program_directory.h"

#include <unistd.h>

#include <array>

namespace quelt {

std::optional<std::string> ProgramDirectory() {
  std::array<char, 4096> buffer{};
  ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return std::nullopt;
  // readlink writes no terminating NUL, so the length comes from n.
  std::string path(buffer.data(), static_cast<std::size_t>(n));
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return std::nullopt;
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace quelt
