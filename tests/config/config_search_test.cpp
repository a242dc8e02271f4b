// The configuration search and the expansion of its result, as pure tables.
#include "config/config_search.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/dos/dos.h"

namespace quelt::config {
namespace {

// One PATH value and the names it must give. The test puts the bare current-directory name in
// front of each row's list, so the empty PATH row still expects one candidate.
struct CandidatesCase {
  std::string path;
  std::vector<std::string> candidates;  // after "QUELT.CFG"
};

TEST(ConfigCandidates, OnePerPathItemAfterTheCurrentDirectory) {
  // A backslash is added unless the item already ends in one or in a colon, so "C:" gives
  // "C:QUELT.CFG". An empty item in front of a semicolon counts and names the root, but a final
  // semicolon opens no further item: "C:\A;" gives one name after the current directory's,
  // "C:\A;;" gives two.
  const CandidatesCase cases[] = {
      {"", {}},
      {"C:\\UTIL", {"C:\\UTIL\\QUELT.CFG"}},
      {"C:\\UTIL\\", {"C:\\UTIL\\QUELT.CFG"}},
      {"C:", {"C:QUELT.CFG"}},
      {"C:\\UTIL;C:\\BIN", {"C:\\UTIL\\QUELT.CFG", "C:\\BIN\\QUELT.CFG"}},
      {";C:\\UTIL", {"\\QUELT.CFG", "C:\\UTIL\\QUELT.CFG"}},
      {"C:\\A;;C:\\B", {"C:\\A\\QUELT.CFG", "\\QUELT.CFG", "C:\\B\\QUELT.CFG"}},
      {"C:\\A;", {"C:\\A\\QUELT.CFG"}},
      {";", {"\\QUELT.CFG"}},
      {"C:\\A;;", {"C:\\A\\QUELT.CFG", "\\QUELT.CFG"}},
      {" C:\\A ;util", {" C:\\A \\QUELT.CFG", "util\\QUELT.CFG"}},  // nothing trimmed
  };
  for (const auto& c : cases) {
    std::vector<std::string> expected{"QUELT.CFG"};
    expected.insert(expected.end(), c.candidates.begin(), c.candidates.end());
    EXPECT_EQ(ConfigCandidates(c.path), expected) << c.path;
  }
}

TEST(ConfigCandidates, AnItemPast255CharactersIsSearchedWholeNeverCut) {
  // The second item starts at offset 251 and runs to 260, so a PATH cut at 255 characters would
  // leave only "C:\T" of it.
  std::string path = std::string(250, 'A') + ";C:\\TOO\\FAR";
  auto candidates = ConfigCandidates(path);
  ASSERT_EQ(candidates.size(), 3u);
  EXPECT_EQ(candidates[2], "C:\\TOO\\FAR\\QUELT.CFG");
}

TEST(FirstConfigCandidate, TakesTheFirstFileAndPassesOverDirectoriesAndLabels) {
  using dos::kArchive, dos::kDirectory, dos::kHidden, dos::kReadOnly, dos::kSystem, dos::kVolumeLabel;
  struct Case {
    const char* what;
    std::string path;
    // The pretended disk, as name to attribute byte. Names must match the candidates exactly, and
    // the order of the entries has no effect: the search order comes from PATH alone.
    std::map<std::string, std::uint8_t> exists;
    std::optional<std::string> found;
  };
  const Case cases[] = {
      {"current directory first",
       "C:\\UTIL",
       {{"QUELT.CFG", kArchive}, {"C:\\UTIL\\QUELT.CFG", kArchive}},
       "QUELT.CFG"},
      {"then PATH in order", "C:\\A;C:\\B", {{"C:\\B\\QUELT.CFG", 0}, {"C:\\A\\QUELT.CFG", 0}}, "C:\\A\\QUELT.CFG"},
      {"a directory is passed over",
       "C:\\UTIL",
       {{"QUELT.CFG", kDirectory}, {"C:\\UTIL\\QUELT.CFG", 0}},
       "C:\\UTIL\\QUELT.CFG"},
      {"a volume label is passed over", "C:", {{"QUELT.CFG", kVolumeLabel}, {"C:QUELT.CFG", kArchive}}, "C:QUELT.CFG"},
      {"read-only, hidden, system are files", "", {{"QUELT.CFG", kReadOnly | kHidden | kSystem}}, "QUELT.CFG"},
      {"empty item gives the root", "C:\\X;;", {{"\\QUELT.CFG", kArchive}}, "\\QUELT.CFG"},
      {"nothing found", "C:\\UTIL", {{"C:\\UTIL\\OTHER.CFG", kArchive}}, std::nullopt},
      {"no PATH at all", "", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    // An absent name gives nullopt while a plain file may give attribute 0, so the search must
    // test for presence and not for a nonzero byte.
    auto query = [&](const std::string& name) -> std::optional<std::uint8_t> {
      auto it = c.exists.find(name);
      if (it == c.exists.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(FirstConfigCandidate(c.path, query), c.found) << c.what;
  }
}

TEST(ExpandPath, GivesTheFullUpperCasePath) {
  struct Case {
    const char* name;
    const char* current;
    const char* full;
  };
  // In "C:\UTIL\.\..\bin\quelt.cfg" the "." drops out and ".." takes UTIL off, leaving C:\BIN.
  // "d:quelt.cfg" is on another drive than the current directory, so C:\WORK plays no part and the
  // path starts at D:'s root.
  const Case cases[] = {
      {"util\\QUELT.CFG", "C:\\WORK", "C:\\WORK\\UTIL\\QUELT.CFG"},
      {"QUELT.CFG", "C:\\", "C:\\QUELT.CFG"},
      {"QUELT.CFG", "C:\\HOME\\SYSOP", "C:\\HOME\\SYSOP\\QUELT.CFG"},
      {"\\QUELT.CFG", "C:\\WORK", "C:\\QUELT.CFG"},
      {"C:QUELT.CFG", "C:\\WORK", "C:\\WORK\\QUELT.CFG"},
      {"c:\\util\\QUELT.CFG", "C:\\WORK", "C:\\UTIL\\QUELT.CFG"},
      {"C:\\UTIL\\.\\..\\bin\\quelt.cfg", "C:\\", "C:\\BIN\\QUELT.CFG"},
      {"..\\QUELT.CFG", "C:\\WORK\\SUB", "C:\\WORK\\QUELT.CFG"},
      {"..\\..\\..\\QUELT.CFG", "C:\\WORK", "C:\\QUELT.CFG"},  // the root stays
      {".\\QUELT.CFG", "C:\\WORK", "C:\\WORK\\QUELT.CFG"},
      {"d:quelt.cfg", "C:\\WORK", "D:\\QUELT.CFG"},
      {"C:\\UTIL\\QUELT.CFG", "C:\\WORK", "C:\\UTIL\\QUELT.CFG"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandPath(c.name, c.current), c.full) << c.name << " in " << c.current;
}

}  // namespace
}  // namespace quelt::config
