// Start in a files area that another session shares: the area is held from
// the save of FILE_ID.DIZ until the archiver has returned, a session that
// finds it held says why and waits, and the archiver is told which file was
// checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "describe/area_lock_wait.h"
#include "describe/start_command.h"
#include "platform/console/headless_console.h"
#include "platform/console/key_codes.h"
#include "platform/dos/dos.h"
#include "program/program.h"
#include "support/temp_dir.h"
#include "support/test_drive.h"

namespace quelt::describe {
namespace {

namespace fs = std::filesystem;

// A headless console that runs a step at each pause.
class PausingConsole : public console::HeadlessConsole {
 public:
  std::function<void()> at_wait;
  void Wait(int ms) override {
    if (at_wait) at_wait();
    HeadlessConsole::Wait(ms);
  }
};

// The lock another session would hold: its own open handle on the area.
class OtherSession {
 public:
  explicit OtherSession(const fs::path& area) : fd_(::open(area.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  ~OtherSession() { ::close(fd_); }
  bool Take() { return ::flock(fd_, LOCK_EX | LOCK_NB) == 0; }
  void Leave() { ::flock(fd_, LOCK_UN); }

 private:
  int fd_;
};

// The drive C: (testing::TestDrive) puts the current directory back after.
class SharedAreaTest : public ::testing::Test, protected testing::TestDrive {
 protected:
  SharedAreaTest() {
    drive.Write("util/QUELT.CFG", "C:\\UTIL\r\nC:\\UTIL\r\nN\r\nN\r\n");
    // The archiver records whether the area is free while it runs, and the
    // identity it was given.
    auto script = drive.Write("util/PKZIP.EXE", "#!/bin/sh\nif flock -n . true; then echo free; else echo held; fi > " +
                                                    (drive.path() / "LOCK.TXT").string() +
                                                    "\nprintf '%s' \"$QUELT_ARCHIVE_IDENTITY\" > " +
                                                    (drive.path() / "IDENTITY.TXT").string() + "\n");
    ::chmod(script.c_str(), 0755);
    drive.Write("area/TEST.ZIP", "the chosen archive");
    fs::current_path(drive.path() / "area");
    dos->environment.SetHostPathVariable((drive.path() / "util").string());
    program = std::make_unique<Program>(console, *dos);
  }
  bool BusyLineShown() const {
    std::string row;
    for (int c = 1; c <= 80; ++c) row += static_cast<char>(console.video().at(c, 25).ch);
    return row.find(kAreaBusyLine) != std::string::npos && console.video().at(1, 25).attr == 79;
  }

  PausingConsole console;
  std::unique_ptr<Program> program;
};

TEST_F(SharedAreaTest, TheArchiverRunsWhileTheAreaIsHeldAndIsToldWhichFileWasChecked) {
  bool busy_shown = false;
  console.at_wait = [&] { busy_shown = busy_shown || BusyLineShown(); };
  console.PushKey(keys::kEnter).Type("A new upload").PushKey(keys::kF10);
  StartCommand(*program);
  EXPECT_EQ(drive.Read("LOCK.TXT"), "held\n");
  EXPECT_FALSE(busy_shown) << "nothing else held the area";
  struct stat st;
  ASSERT_EQ(::stat((drive.path() / "area/TEST.ZIP").c_str(), &st), 0);
  EXPECT_EQ(drive.Read("IDENTITY.TXT"), std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino));
  OtherSession after(drive.path() / "area");
  EXPECT_TRUE(after.Take()) << "the area stays held after Start";
}

TEST_F(SharedAreaTest, ASecondSessionSaysWhyAndWaitsBeforeWritingTheDescription) {
  OtherSession other(drive.path() / "area");
  ASSERT_TRUE(other.Take());
  // The other session leaves after the line has been shown for a while.
  int busy_waits = 0;
  bool written_while_waiting = false;
  console.at_wait = [&] {
    if (!BusyLineShown()) return;
    written_while_waiting = written_while_waiting || fs::exists(drive.path() / "area/FILE_ID.DIZ");
    if (++busy_waits == 3) other.Leave();
  };
  console.PushKey(keys::kEnter).Type("A new upload").PushKey(keys::kF10);
  StartCommand(*program);
  EXPECT_EQ(busy_waits, 3);
  EXPECT_FALSE(written_while_waiting);
  EXPECT_EQ(drive.Read("area/FILE_ID.DIZ").substr(0, 12), "A new upload");
  EXPECT_EQ(drive.Read("LOCK.TXT"), "held\n");
}

// An area that may be written and entered but not read can't be locked (a
// lock needs the directory open for reading): Start works there unlocked
// rather than waiting for ever or failing.
TEST_F(SharedAreaTest, AnAreaThatCannotBeReadIsWorkedInWithoutTheLock) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any directory";
  fs::permissions(drive.path() / "area", fs::perms::owner_write | fs::perms::owner_exec);
  bool busy_shown = false;
  console.at_wait = [&] { busy_shown = busy_shown || BusyLineShown(); };
  console.PushKey(keys::kEsc);
  StartCommand(*program);
  fs::permissions(drive.path() / "area", fs::perms::owner_all);
  EXPECT_FALSE(busy_shown);
  EXPECT_EQ(drive.Read("area/FILE_ID.DIZ"), "Compose your FILE_ID.DIZ text here.\r\n");
}

TEST(AreaLockTest, OneHolderAtATimeAndFreeAgainWhenReleased) {
  testing::TempDir area;
  const fs::path old = fs::current_path();
  fs::current_path(area.path());
  dos::AreaLock first, second;
  EXPECT_EQ(first.TryTake(), dos::AreaLock::Outcome::Taken);
  EXPECT_EQ(second.TryTake(), dos::AreaLock::Outcome::Busy);
  // The second waits for the directory it found held, not for whatever is
  // current when it tries again.
  fs::create_directory(area.path() / "elsewhere");
  fs::current_path(area.path() / "elsewhere");
  EXPECT_EQ(second.TryTake(), dos::AreaLock::Outcome::Busy);
  first.Release();
  EXPECT_EQ(second.TryTake(), dos::AreaLock::Outcome::Taken);
  EXPECT_TRUE(second.held());
  fs::current_path(old);
}

}  // namespace
}  // namespace quelt::describe
