#pragma once
// How DOS joins a directory and a name: with a backslash between, left out
// when the directory already ends with one or with a drive's colon
// ("C:\UTIL" + "X" -> "C:\UTIL\X", "C:\" + "X" -> "C:\X", "C:" + "X" -> "C:X").
// An empty directory gives the root: "\X".
#include <string>
#include <string_view>

namespace quelt {

inline std::string JoinDosPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (path.empty() || (path.back() != '\\' && path.back() != ':')) path.push_back('\\');
  path.append(name);
  return path;
}

}  // namespace quelt
