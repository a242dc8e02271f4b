// A QUELT.CFG with Unix line ends reads as one line; Start says so at once,
// in one line over the screen, and goes on after a key. On the headless
// console, asserted cell by cell.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "describe/start_command.h"
#include "platform/console/key_codes.h"
#include "support/screen_text.h"
#include "support/test_program.h"

namespace quelt::describe {
namespace {

using testing::Rows;
using testing::ScreenText;
using testing::TestProgram;
using namespace quelt::keys;

constexpr std::uint8_t kNotice = 79;  // white on red

TEST(UnixLineEnds, StartShowsTheLineInABoxUntilAKey) {
  TestProgram t;
  t.dos->environment.SetHostPathVariable(std::nullopt);
  t.drive.Write("QUELT.CFG", "C:\\UTIL\nC:\\PKZIP\nY\nN\n");
  EXPECT_THROW(StartCommand(t.p()), console::ScriptExhausted);
  const auto& vm = t.console.shown();
  EXPECT_EQ(ScreenText(vm, {2, 10, 79, 13}),
            Rows({"╔════════════════════════════════════════════════════════════════════════════╗",
                  "║ QUELT.CFG has Unix line ends: mend it with unix2dos, or in Configure (F10) ║",
                  "║                           Press any key to go on                           ║",
                  "╚════════════════════════════════════════════════════════════════════════════╝"}));
  for (int row = 10; row <= 13; ++row)
    for (int col = 2; col <= 79; ++col) EXPECT_EQ(vm.at(col, row).attr, kNotice) << col << "," << row;
  // The settings are as read: the first holds the file, the others are empty.
  EXPECT_EQ(t.p().Settings.ProgramPath, "C:\\UTIL\nC:\\PKZIP\nY\nN\n");
  EXPECT_EQ(t.p().Settings.ArchiverPath, "");
}

TEST(UnixLineEnds, AfterTheKeyStartGoesOnToTheChooser) {
  TestProgram t;
  t.dos->environment.SetHostPathVariable(std::nullopt);
  t.drive.Write("QUELT.CFG", "C:\\UTIL\nC:\\PKZIP\nY\nN\n");
  t.console.PushKeys({'x', kEsc});  // any key for the line, ESC leaves the chooser
  StartCommand(t.p());
  EXPECT_TRUE(t.p().ArchiveQuit);
  EXPECT_TRUE(std::filesystem::exists(t.drive.path() / "FILE_ID.DIZ"));
}

}  // namespace
}  // namespace quelt::describe
