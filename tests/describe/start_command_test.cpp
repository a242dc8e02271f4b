// The Start sequence over a temporary drive. Each Start leaves the chooser
// with ESC, so the editor and the archiver do not run.
#include "describe/start_command.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/console/key_codes.h"
#include "platform/base/program_end.h"
#include "support/program_end.h"
#include "support/test_program.h"

namespace quelt::describe {
namespace {

namespace fs = std::filesystem;
using testing::TestProgram;

constexpr const char* kDefault = "Compose your FILE_ID.DIZ text here.";

class StartCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.dos->environment.SetHostPathVariable(std::nullopt);
    // An archiver where the settings look for it (the root for empty
    // settings), so that no notice comes before the chooser.
    t.drive.Write("PKZIP.EXE", "");
    t.drive.Write("pkzip/PKZIP.EXE", "");
  }
  // Two-tone signals, told from the chooser's clicks by their first tone.
  int Signals() const {
    int n = 0;
    for (const auto& tone : t.console.tones()) n += tone.tone.hz == 800;
    return n;
  }
  // Starts once, leaving the chooser with ESC.
  void Start() {
    t.console.PushKey(keys::kEsc);
    StartCommand(t.p());
  }
  TestProgram t;
};

TEST_F(StartCommandTest, FirstStartWithoutFilesWritesTheDefaultLineAndHidesThePointer) {
  t.console.PushKey(keys::kEsc);  // no QUELT.CFG: the configuration screen, left with ESC
  t.console.SetPointerVisible(true);
  Start();
  EXPECT_TRUE(t.p().ArchiveQuit);
  EXPECT_EQ(t.drive.Read("FILE_ID.DIZ"), std::string(kDefault) + "\r\n");
  EXPECT_EQ(Signals(), 9);
  EXPECT_FALSE(t.console.pointer_visible());
}

TEST_F(StartCommandTest, SettingsComeFromTheFileTheSearchFinds) {
  t.drive.Write("util/QUELT.CFG", "C:\\UTIL\r\nC:\\PKZIP\r\nY\r\nN\r\n");
  t.dos->environment.SetHostPathVariable((t.drive.path() / "util").string());
  Start();
  EXPECT_EQ(t.p().ConfigPath, "C:\\UTIL\\QUELT.CFG");
  EXPECT_EQ(t.p().Settings.ProgramPath, "C:\\UTIL");
  EXPECT_EQ(t.p().Settings.ArchiverPath, "C:\\PKZIP");
  EXPECT_EQ(t.p().Settings.AuthenticityVerification, "Y");
  EXPECT_EQ(t.p().Settings.DefaultZipComment, "N");
}

TEST_F(StartCommandTest, WithoutAConfigurationFileTheFormsSettingsStay) {
  t.console.PushKey(keys::kEsc);  // no QUELT.CFG: the configuration screen, left with ESC
  t.p().Settings.ProgramPath = "C:\\FORM";
  t.p().Settings.AuthenticityVerification = "Y";
  Start();
  EXPECT_TRUE(t.p().ConfigPath.empty());
  EXPECT_EQ(t.p().Settings.ProgramPath, "C:\\FORM");
  EXPECT_EQ(t.p().Settings.AuthenticityVerification, "Y");
}

TEST_F(StartCommandTest, AnExistingDescriptionIsRewrittenFromItsOwnFirstTenLines) {
  t.console.PushKey(keys::kEsc);  // no QUELT.CFG: the configuration screen, left with ESC
  std::string old;
  for (int i = 1; i <= 12; ++i) old += i == 4 ? "\r\n" : "line " + std::to_string(i) + std::string(50, '.') + "\r\n";
  t.drive.Write("FILE_ID.DIZ", old);
  Start();
  std::string expected;
  for (int i = 1; i <= 10; ++i)
    if (i != 4) expected += ("line " + std::to_string(i) + std::string(50, '.')).substr(0, 45) + "\r\n";
  EXPECT_EQ(t.drive.Read("FILE_ID.DIZ"), expected);
  EXPECT_EQ(Signals(), 1);
}

TEST_F(StartCommandTest, DescriptionLinesSurviveBetweenStarts) {
  t.console.PushKeys({keys::kEsc, keys::kEsc});  // no QUELT.CFG: the configuration screen, left with ESC, twice
  t.drive.Write("FILE_ID.DIZ", "one\r\ntwo\r\nthree\r\n");
  Start();
  fs::remove(t.drive.path() / "FILE_ID.DIZ");
  Start();
  EXPECT_EQ(t.p().DescriptionLines[0], kDefault);
  EXPECT_EQ(t.p().DescriptionLines[1], "two");
  EXPECT_EQ(t.p().DescriptionLines[2], "three");
  EXPECT_EQ(t.drive.Read("FILE_ID.DIZ"), std::string(kDefault) + "\r\ntwo\r\nthree\r\n");
}

TEST_F(StartCommandTest, AReadOnlyDescriptionIsReadThenStopsTheSaveWith5) {
  t.console.PushKey(keys::kEsc);  // no QUELT.CFG: the configuration screen, left with ESC
  const std::string old = "read only\r\n";
  auto p = t.drive.Write("FILE_ID.DIZ", old);
  fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  t.console.SetPointerVisible(true);
  ProgramEnd end = testing::EndOf([&] { Start(); });
  EXPECT_EQ(end.exit_code, 5);
  EXPECT_EQ(end.report, "Runtime error 005 at 13F0:011B.\r\n");
  EXPECT_EQ(end.explanation, "FILE_ID.DIZ: access denied (it is read-only)");
  EXPECT_EQ(t.p().DescriptionLines[0], "read only");  // step 4 read it
  EXPECT_EQ(t.drive.Read("FILE_ID.DIZ"), old);
  EXPECT_TRUE(t.console.pointer_visible());  // no later step ran
}

TEST_F(StartCommandTest, AFailedSettingsReadStopsBeforeTheDescriptionIsWritten) {
  t.drive.Write("QUELT.CFG", "C:\\UTIL\r\n");
  t.faults.Inject(dos::FileOp::Read, 162, 2);
  EXPECT_THROW(StartCommand(t.p()), ProgramEnd);
  EXPECT_FALSE(fs::exists(t.drive.path() / "FILE_ID.DIZ"));
}

}  // namespace
}  // namespace quelt::describe
