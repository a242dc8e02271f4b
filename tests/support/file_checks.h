#pragma once
// What a test looks at on disk after a replace: the names in a directory,
// a name's own status (a link's, not its target's), and whether the ACL tools
// are there to set and read access lists.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace quelt::testing {

inline std::set<std::string> Names(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

inline struct stat Lstat(const std::filesystem::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st;
}

inline bool HaveAclTools() {
  return std::system("command -v setfacl >/dev/null && command -v getfacl >/dev/null") == 0;
}

}  // namespace quelt::testing
