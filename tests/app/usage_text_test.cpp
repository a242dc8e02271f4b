// What --help says about the QUELT.CFG in use and about the directories it
// suggests for the configuration screen's path fields.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace quelt::app {
namespace {

using config::ConfigPlace;

struct ConfigCase {
  const char* name;
  ConfigPlace place;
  std::string path;
  std::string said;
};

// Each case is run as a test of its own, so a wrong sentence for one place doesn't hide the
// results of the others.
class UsageConfigInUse : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(UsageConfigInUse, SaysWhichFileAStartHereUses) {
  UsageValues v;
  v.config_place = GetParam().place;
  v.config_in_use = GetParam().path;
  const std::string text = UsageText(v);
  // The lookup sentence and the expected answer are searched for as one string, so the answer must
  // follow directly on the next line. Found separately, they could stand apart or in the wrong
  // order and still pass.
  EXPECT_NE(text.find("QUELT.CFG is looked up in the files area, then in each directory on PATH.\n" + GetParam().said),
            std::string::npos)
      << text;
}

INSTANTIATE_TEST_SUITE_P(
    Places, UsageConfigInUse,
    ::testing::Values(ConfigCase{"None", ConfigPlace::NotFound, "",
                                 "None is found here: Start shows the configuration screen first.\n"},
                      ConfigCase{"FilesArea", ConfigPlace::CurrentDirectory, "C:\\SRV\\FILES\\QUELT.CFG",
                                 "In use here: the one in the files area,\n  C:\\SRV\\FILES\\QUELT.CFG\n"},
                      ConfigCase{"AlongPath", ConfigPlace::AlongPath, "C:\\HOME\\SYSOP\\BIN\\QUELT.CFG",
                                 "In use here: the one found along PATH,\n  C:\\HOME\\SYSOP\\BIN\\QUELT.CFG\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A suggested directory longer than the field's 20 columns scrolls in it; one
// longer than the field takes can't be entered, and --help says so under it.
struct PathCase {
  // Counts the whole path, its "C:\" included.
  int length;
  std::string note;
};

class UsageSuggestedPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(UsageSuggestedPath, SaysWhenTheFieldCannotShowItAllOrTakeIt) {
  std::string path = "C:\\";
  while (static_cast<int>(path.size()) < GetParam().length) path += "AREA\\";
  // The loop adds five characters at a time and may go past the length, so this cuts the path to
  // size. For 20 it grows 3, 8, 13, 18, 23 and is cut to "C:\AREA\AREA\AREA\AR". The 'X' is never
  // used as filler, as the loop doesn't stop short.
  path.resize(static_cast<std::size_t>(GetParam().length), 'X');
  // Only one of the two directories is set in each round, so the note found must belong to that
  // one.
  for (bool archiver : {false, true}) {
    UsageValues v;
    (archiver ? v.archiver_dos_directory : v.current_dos_directory) = path;
    const std::string text = UsageText(v);
    // A note must stand on the line right under its path. Without a note the last line end is left
    // out too, or the search would demand a blank line after the path.
    EXPECT_NE(text.find("\n  " + path + "\n" + GetParam().note + (GetParam().note.empty() ? "" : "\n")),
              std::string::npos)
        << text;
    // Searching for an empty note proves nothing, so here the whole text must be free of a line
    // opening a bracket after two spaces.
    if (GetParam().note.empty()) {
      EXPECT_EQ(text.find("  ("), std::string::npos) << text;
    }
    EXPECT_NE(text.find("at most 255 characters"), std::string::npos);
  }
}

// The lengths stand on both sides of each limit: 20 still fits the columns and 21 is the first to
// scroll, 255 is the last the field takes and 256 the first it refuses.
INSTANTIATE_TEST_SUITE_P(
    Lengths, UsageSuggestedPath,
    ::testing::Values(PathCase{20, ""}, PathCase{21, "  (21 characters: the field shows 20 at a time and scrolls)"},
                      PathCase{46, "  (46 characters: the field shows 20 at a time and scrolls)"},
                      PathCase{255, "  (255 characters: the field shows 20 at a time and scrolls)"},
                      PathCase{256, "  (256 characters, more than the field takes: choose a shorter one)"}),
    [](const auto& info) { return "Length" + std::to_string(info.param.length); });

// Every option the command line takes is one --help explains on a line of
// its own, "--" too.
TEST(UsageOptions, ExplainsEveryOptionTheCommandLineTakes) {
  const std::string text = UsageText(UsageValues{});
  const std::vector<std::vector<std::string>> lines = {
      {"-h"}, {"--help"}, {"-V"}, {"--version"}, {"--", "AREA"}, {"--insert", "A.ZIP"}, {"--show", "A.ZIP"}};
  for (const auto& args : lines) {
    EXPECT_NE(ParseCommandLine(args).action, CommandLineAction::Refuse) << args[0];
    // The option must begin its line after spaces, or follow a short form such as "-h, ". The
    // space, comma or line end required behind it keeps "--" from matching the start of "--help".
    const std::regex explained("(^|\n) +(-[a-zA-Z], )?" + args[0] + "( |,|\n)");
    EXPECT_TRUE(std::regex_search(text, explained)) << args[0] << "\n" << text;
  }
}

}  // namespace
}  // namespace quelt::app
