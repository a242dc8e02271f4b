// A QUELT.CFG with Unix line ends reads as one line; the configuration
// screen says so at once, in one line, and its F10 writes the file anew with
// CR LF (Start's line: tests/describe/start_unix_line_ends_test.cpp). Screens on the headless console, asserted
// cell by cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/config_screen.h"
#include "config/line_ends_notice.h"
#include "platform/console/key_codes.h"
#include "support/screen_text.h"
#include "support/test_program.h"

namespace quelt::config {
namespace {

using console::Cell;
using testing::Rows;
using testing::ScreenText;
using testing::TestProgram;
using namespace quelt::keys;

constexpr std::uint8_t kNotice = 79;  // white on red

struct FileCase {
  const char* name;
  const char* file;
  bool reported;
};

class UnixLineEndsOnTheConfigScreen : public ::testing::TestWithParam<FileCase> {};

// The screen's row between its two boxes: the line, centred, white on red,
// and the light shade around it; or the light shade alone.
TEST_P(UnixLineEndsOnTheConfigScreen, TheLineStandsBetweenTheBoxesOnlyForALineFeed) {
  TestProgram t;
  t.drive.Write("QUELT.CFG", GetParam().file);
  EXPECT_THROW(ShowConfigScreen(t.p()), console::ScriptExhausted);
  const auto& vm = t.console.shown();
  const int width = static_cast<int>(kUnixLineEndsOnConfigScreen.size());
  const int c1 = (80 - width) / 2 + 1;
  for (int col = 1; col <= 80; ++col) {
    const bool in_line = GetParam().reported && col >= c1 && col < c1 + width;
    const Cell expected =
        in_line ? Cell{static_cast<std::uint8_t>(kUnixLineEndsOnConfigScreen[col - c1]), kNotice} : Cell{176, 15};
    EXPECT_EQ(vm.at(col, kUnixLineEndsRow), expected) << "column " << col;
  }
  // The rows around it stay the screen's own.
  for (int row : {15, 17, 18}) EXPECT_EQ(t.console.ShownText(1, 80, row), std::string(80, '\xB0')) << row;
}

INSTANTIATE_TEST_SUITE_P(
    Files, UnixLineEndsOnTheConfigScreen,
    ::testing::Values(FileCase{"UnixLineEnds", "C:\\UTIL\nC:\\PKZIP\nY\nN\n", true},
                      FileCase{"UnixLineEndsAfterTheFirstLine", "C:\\UTIL\r\nC:\\PKZIP\nY\nN\n", true},
                      FileCase{"OneLineFeedInALongLine", "C:\\A_LONG_DIRECTORY_NAME_HERE\nX\r\n", true},
                      FileCase{"CrLfLineEnds", "C:\\UTIL\r\nC:\\PKZIP\r\nY\r\nN\r\n", false},
                      FileCase{"NoLineEndAtAll", "C:\\UTIL", false},
                      FileCase{"LineFeedAfterTheFourthLine", "C:\\UTIL\r\nC:\\PKZIP\r\nY\r\nN\r\n\n\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnixLineEnds, TheConfigScreensF10WritesTheFileWithCrLf) {
  TestProgram t;
  std::filesystem::create_directory(t.drive.path() / "UTIL");
  t.drive.Write("UTIL/QUELT.CFG", "C:\\UTIL\nC:\\PKZIP\nY\nN\n");
  t.dos->environment.SetHostPathVariable((t.drive.path() / "UTIL").string());
  // The first field holds the whole file; the others are empty.
  t.console.PushKey(kAltD);
  t.console.Type("C:\\UTIL");
  t.console.PushKey(kTab);
  t.console.Type("C:\\PKZIP");
  t.console.PushKeys({kTab, 'y', kTab, 'n', kF10});
  ShowConfigScreen(t.p());
  EXPECT_EQ(t.drive.Read("UTIL/QUELT.CFG"), "C:\\UTIL\r\nC:\\PKZIP\r\nY\r\nN\r\n");

  // Read again, it holds no line feed, and the screen says nothing more.
  EXPECT_THROW(ShowConfigScreen(t.p()), console::ScriptExhausted);
  EXPECT_FALSE(SettingsHoldLineFeed(t.p().Settings));
  EXPECT_EQ(t.console.ShownText(1, 80, kUnixLineEndsRow), std::string(80, '\xB0'));
}

}  // namespace
}  // namespace quelt::config
