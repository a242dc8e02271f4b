// Running child programs directly, with the parameter text split at blanks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>

#include "platform/dos/dos.h"
#include "support/test_drive.h"

namespace quelt::dos {
namespace {

namespace fs = std::filesystem;
using testing::TestDrive;

// Checks how parameter text is cut into arguments, how a child's environment is merged, and what
// Run reports about a child. The first two are plain function calls; the rest run small shell
// scripts from a temporary drive, which leave what they received in a file there. Signal handlers
// and environment variables belong to the whole process, so tests that change them put them back
// before checking results.
TEST(SplitParameters, BlanksSeparateArgumentsAndNothingElseIsSpecial) {
  EXPECT_EQ(SplitParameters("-a  -! C:\\FILES\\TEST.ZIP FILE_ID.DIZ "),
            (std::vector<std::string>{"-a", "-!", "C:\\FILES\\TEST.ZIP", "FILE_ID.DIZ"}));
  EXPECT_EQ(SplitParameters("'$(rm)' \"a;b\" |x"), (std::vector<std::string>{"'$(rm)'", "\"a;b\"", "|x"}));
  EXPECT_TRUE(SplitParameters("   ").empty());
}

// The expected lists also fix the order: inherited entries that stay keep theirs, and the extra
// ones follow.
TEST(ChildEnvironment, AddsEachEntryReplacingInheritedOnesOfTheSameName) {
  struct Case {
    std::vector<std::string> inherited, extra, expected;
  };
  for (const Case& c : std::vector<Case>{
           {{"PATH=/bin", "HOME=/root"}, {}, {"PATH=/bin", "HOME=/root"}},
           {{"PATH=/bin"}, {"QUELT_ARCHIVE_IDENTITY=1:2"}, {"PATH=/bin", "QUELT_ARCHIVE_IDENTITY=1:2"}},
           // An inherited value, set by whoever started QUELT, never reaches the child.
           {{"QUELT_ARCHIVE_IDENTITY=9:9", "PATH=/bin", "QUELT_ARCHIVE_IDENTITY=8:8"},
            {"QUELT_ARCHIVE_IDENTITY=1:2"},
            {"PATH=/bin", "QUELT_ARCHIVE_IDENTITY=1:2"}},
           // Only the whole name counts.
           {{"QUELT_ARCHIVE_IDENTITY_OLD=3:4", "QUELT=x"},
            {"QUELT_ARCHIVE_IDENTITY=1:2"},
            {"QUELT_ARCHIVE_IDENTITY_OLD=3:4", "QUELT=x", "QUELT_ARCHIVE_IDENTITY=1:2"}},
       })
    EXPECT_EQ(ChildEnvironment(c.inherited, c.extra), c.expected);
}

class RunChildTest : public ::testing::Test {
 protected:
  // A script that writes its arguments, one a line, to args.txt in the
  // current directory and exits with the code in its first argument.
  void SetUp() override {
    // With SIG unset the script sends itself signal 0, which does nothing, and goes on to exit
    // with "$1". With SIG=INT it should die of the signal. A shell can't reset a signal that was
    // ignored when it started, so "trap - INT" doesn't hide an ignored SIGINT passed on by the
    // parent.
    auto p = t.drive.Write("usr/bin/pkzip",
                           "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.txt\n"
                           "trap - INT; kill -s \"${SIG:-0}\" $$ 2>/dev/null; exit \"$1\"\n");
    fs::permissions(p, fs::perms::owner_all);
  }
  TestDrive t;
};

TEST_F(RunChildTest, RunsTheProgramWithItsArgumentsInTheCurrentDirectory) {
  fs::create_directories(t.drive.path() / "work");
  ASSERT_EQ(ErrorNumber(t.dos->current_dir.Change("C:\\WORK")), 0);
  // ".EXE" finds the host program without extension.
  ChildResult r = t.dos->programs.Run("C:\\USR\\BIN\\PKZIP.EXE", "7 -a C:\\FILES\\A;B.ZIP  $HOME *");
  EXPECT_EQ(r.how, ChildResult::How::Exited);
  EXPECT_EQ(r.code, 7);
  // The double blank gave no empty line, and "$HOME" and "*" came through unexpanded, so no shell
  // read the parameter text.
  EXPECT_EQ(t.drive.Read("work/args.txt"), "7\n-a\nC:\\FILES\\A;B.ZIP\n$HOME\n*\n");
}

TEST_F(RunChildTest, TheChildGetsDefaultSignalHandlersAndTheParentSurvives) {
  // Even when this program ignores SIGINT, the child starts with the default.
  struct sigaction ignore {
  }, old{};
  // An ignored signal stays ignored across exec, so the child gets the default only if it is
  // restored before the program starts.
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &old);
  ::setenv("SIG", "INT", 1);
  // Were SIGINT still ignored, the script would reach its exit and report Exited with code 0.
  ChildResult r = t.dos->programs.Run("C:\\USR\\BIN\\PKZIP.EXE", "0");
  ::unsetenv("SIG");
  ::sigaction(SIGINT, &old, nullptr);
  EXPECT_EQ(r.how, ChildResult::How::Signalled);
  EXPECT_EQ(r.code, SIGINT);
}

TEST_F(RunChildTest, TheChildGetsTheExtraEnvironmentAndTheInheritedOne) {
  auto p = t.drive.Write("usr/bin/envprobe", "#!/bin/sh\nprintf '%s|%s' \"$EXTRA_ONE\" \"$HOME\" > env.txt\n");
  fs::permissions(p, fs::perms::owner_all);
  ::setenv("EXTRA_ONE", "inherited", 1);
  ChildResult r = t.dos->programs.Run("C:\\USR\\BIN\\ENVPROBE", "", {"EXTRA_ONE=given"});
  ::unsetenv("EXTRA_ONE");
  EXPECT_EQ(r.how, ChildResult::How::Exited);
  // The shell expands an unset HOME to nothing, hence the empty string for a null getenv.
  EXPECT_EQ(t.drive.Read("env.txt"), std::string("given|") + (::getenv("HOME") ? ::getenv("HOME") : ""));
}

TEST_F(RunChildTest, AProgramThatCannotStartSaysWhy) {
  ChildResult missing = t.dos->programs.Run("C:\\USR\\BIN\\NOSUCH.EXE", "-a");
  EXPECT_EQ(missing.how, ChildResult::How::NotStarted);
  EXPECT_EQ(missing.reason, "file not found");
  auto p = t.drive.Write("usr/bin/noexec", "#!/bin/sh\n");
  // Without an execute bit the start is refused, even for root.
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write);
  ChildResult denied = t.dos->programs.Run("C:\\USR\\BIN\\NOEXEC.EXE", "");
  EXPECT_EQ(denied.how, ChildResult::How::NotStarted);
  EXPECT_FALSE(denied.reason.empty());
  EXPECT_EQ(t.dos->programs.Run("C:\\USR\\BIN", "").how, ChildResult::How::NotStarted);
}

}  // namespace
}  // namespace quelt::dos
