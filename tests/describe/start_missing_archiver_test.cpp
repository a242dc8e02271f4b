// A QUELT.CFG whose archiver directory holds no PKZIP.EXE: Start says so at
// once, before the chooser, in one line over the screen that names the
// archiver and the QUELT.CFG in use, and goes on after a key. On the
// headless console, asserted cell by cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "describe/missing_archiver_notice.h"
#include "describe/start_command.h"
#include "platform/console/key_codes.h"
#include "support/screen_text.h"
#include "support/test_program.h"

namespace quelt::describe {
namespace {

using config::ConfigPlace;
using testing::AttributeLetters;
using testing::Rows;
using testing::ScreenText;
using testing::TestProgram;
using namespace quelt::keys;

class MissingArchiverAtStart : public ::testing::TestWithParam<bool> {
 protected:
  MissingArchiverAtStart() : t(25, GetParam()) {}
  void SetUp() override {
    t.dos->environment.SetHostPathVariable(std::nullopt);
    t.drive.Write("QUELT.CFG", "C:\\UTIL\r\nC:\\GONE\r\nN\r\nN\r\n");
  }
  TestProgram t;
};

TEST_P(MissingArchiverAtStart, TheLineShowsInABoxUntilAKey) {
  EXPECT_THROW(StartCommand(t.p()), console::ScriptExhausted);
  const auto& vm = t.console.shown();
  EXPECT_EQ(ScreenText(vm, {5, 10, 75, 13}),
            Rows({"╔═════════════════════════════════════════════════════════════════════╗",
                  "║ C:\\GONE\\PKZIP.EXE is missing (QUELT.CFG here): mend it in Configure ║",
                  "║                        Press any key to go on                       ║",
                  "╚═════════════════════════════════════════════════════════════════════╝"}));
  // White on red in colour, reverse video in monochrome; the box ends at its frame.
  const std::uint8_t notice = GetParam() ? 79 : 112;
  const std::string inside = "?" + std::string(71, 'N') + "?\n";
  EXPECT_EQ(AttributeLetters(vm, {4, 10, 76, 13}, {{notice, 'N'}}).text, inside + inside + inside + inside);
  EXPECT_FALSE(t.p().ArchiveQuit);  // the chooser has not run yet
}

TEST_P(MissingArchiverAtStart, AfterTheKeyStartGoesOnToTheChooser) {
  t.console.PushKeys({'x', kEsc});  // any key for the line, ESC leaves the chooser
  StartCommand(t.p());
  EXPECT_TRUE(t.p().ArchiveQuit);
  EXPECT_TRUE(std::filesystem::exists(t.drive.path() / "FILE_ID.DIZ"));
}

TEST_P(MissingArchiverAtStart, NoLineWhenTheArchiverIsThere) {
  // The host's archiver carries no extension: "pkzip" is PKZIP.EXE.
  for (const char* name : {"gone/PKZIP.EXE", "gone/pkzip"}) {
    TestProgram u(25, GetParam());
    u.dos->environment.SetHostPathVariable(std::nullopt);
    u.drive.Write("QUELT.CFG", "C:\\UTIL\r\nC:\\GONE\r\nN\r\nN\r\n");
    u.drive.Write(name, "");
    u.console.PushKey(kEsc);  // taken by the chooser, not by a line
    StartCommand(u.p());
    EXPECT_TRUE(u.p().ArchiveQuit) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Display, MissingArchiverAtStart, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Colour" : "Monochrome"; });

TEST(MissingArchiverAtStart, AConfigurationFoundAlongPathIsNamed) {
  TestProgram t;
  t.drive.Write("util/QUELT.CFG", "C:\\UTIL\r\nC:\\A\r\nN\r\nN\r\n");
  t.dos->environment.SetHostPathVariable((t.drive.path() / "util").string());
  EXPECT_THROW(StartCommand(t.p()), console::ScriptExhausted);
  EXPECT_EQ(t.console.ShownText(3, 77, 11),
            "C:\\A\\PKZIP.EXE is missing (C:\\UTIL\\QUELT.CFG on PATH): mend it in Configure");
}

struct LineCase {
  std::string program;
  std::string config_path;
  ConfigPlace place;
  std::string line;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.program << " / " << c.config_path; }

class MissingArchiverLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(MissingArchiverLineTest, NamesTheArchiverAndTheConfigurationWithinOneLine) {
  const LineCase& c = GetParam();
  const std::string line = MissingArchiverLine(c.program, c.config_path, c.place);
  EXPECT_EQ(line, c.line);
  EXPECT_LE(line.size(), 76u);
}

const std::string k40(40, 'D');

INSTANTIATE_TEST_SUITE_P(
    Lines, MissingArchiverLineTest,
    ::testing::Values(LineCase{"\\PKZIP.EXE", "", ConfigPlace::NotFound,
                               "\\PKZIP.EXE is missing (no QUELT.CFG found): mend it in Configure"},
                      LineCase{"C:\\ARC\\PKZIP.EXE", "C:\\WORK\\QUELT.CFG", ConfigPlace::CurrentDirectory,
                               "C:\\ARC\\PKZIP.EXE is missing (QUELT.CFG here): mend it in Configure"},
                      LineCase{"C:\\ARC\\PKZIP.EXE", "C:\\BIN\\QUELT.CFG", ConfigPlace::AlongPath,
                               "C:\\ARC\\PKZIP.EXE is missing (C:\\BIN\\QUELT.CFG on PATH): mend it in Configure"},
                      // Too long with the file's path: the file is said to be on PATH.
                      LineCase{"C:\\ARC\\PKZIP.EXE", "C:\\HOME\\SYSOP\\BIN\\QUELT.CFG", ConfigPlace::AlongPath,
                               "C:\\ARC\\PKZIP.EXE is missing (QUELT.CFG on PATH): mend it in Configure"},
                      // Too long still: the archiver's path keeps its end.
                      LineCase{"C:\\" + k40 + "\\ARC\\PKZIP.EXE", "C:\\WORK\\QUELT.CFG", ConfigPlace::CurrentDirectory,
                               "..." + k40.substr(31) +
                                   "\\ARC\\PKZIP.EXE is missing (QUELT.CFG here): mend it in Configure"}));

}  // namespace
}  // namespace quelt::describe
