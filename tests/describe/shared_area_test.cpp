// Start in a files area that another session shares: the area is held from
// the save of FILE_ID.DIZ until the archiver has ended and no longer, a
// session that finds it held says why and who holds it and waits or gives up
// with ESC, and the archiver is told which file was checked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "describe/area_lock_wait.h"
#include "config/config_file.h"
#include "describe/archive_chooser.h"
#include "describe/archiver_run.h"
#include "describe/start_command.h"
#include "platform/console/headless_console.h"
#include "platform/console/key_codes.h"
#include "platform/dos/dos.h"
#include "platform/dos/this_machine.h"
#include "program/program.h"
#include "support/temp_dir.h"
#include "support/test_drive.h"

namespace quelt::describe {
namespace {

namespace fs = std::filesystem;

// A headless console that runs a step at each pause and each wait for a
// key that may run out, and another at each line that waits for a key.
class PausingConsole : public console::HeadlessConsole {
 public:
  std::function<void()> at_wait;
  std::function<void()> at_line;
  std::function<void()> at_key;
  console::Event WaitEvent() override {
    if (at_key) at_key();
    return HeadlessConsole::WaitEvent();
  }
  void ShowLineAndWaitForKey(std::string_view line) override {
    if (at_line) at_line();
    HeadlessConsole::ShowLineAndWaitForKey(line);
  }
  void Wait(int ms) override {
    if (at_wait) at_wait();
    HeadlessConsole::Wait(ms);
  }
  std::optional<console::Event> PollEvent(int timeout_ms) override {
    if (at_wait) at_wait();
    return HeadlessConsole::PollEvent(timeout_ms);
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
    // The archiver records whether the area's directory and its lock file
    // are held while it runs, which descriptors it inherited, and the
    // identity it was given; it exits with the code in EXIT.TXT.
    const std::string out = drive.path().string();
    auto script =
        drive.Write("util/PKZIP.EXE",
                    "#!/bin/sh\n{ if flock -n . true; then echo dir free; else echo dir held; fi\n"
                    "  if flock -n .quelt-area-lock true; then echo file free; else echo file held; fi; } > " +
                        out +
                        "/LOCK.TXT\n"
                        "for f in /proc/$$/fd/*; do [ \"${f##*/}\" -gt 2 ] && readlink \"$f\"; done > " +
                        out +
                        "/FDS.TXT\n"
                        "printf '%s' \"$QUELT_ARCHIVE_IDENTITY\" > " +
                        out +
                        "/IDENTITY.TXT\n"
                        "exit $(cat " +
                        out + "/EXIT.TXT 2>/dev/null || echo 0)\n");
    ::chmod(script.c_str(), 0755);
    drive.Write("area/TEST.ZIP", "the chosen archive");
    fs::current_path(drive.path() / "area");
    dos->environment.SetHostPathVariable((drive.path() / "util").string());
    program = std::make_unique<Program>(console, *dos);
  }
  ~SharedAreaTest() override { fs::permissions(drive.path() / "area", fs::perms::owner_all); }
  // The waiting lines: the busy line above the holder's, white on red.
  bool BusyLineShown() const {
    const int rows = console.rows();
    return console.RowText(rows - 1).find(kAreaBusyLine) != std::string::npos &&
           console.video().at(1, rows - 1).attr == 79 && console.RowText(rows).find(kEscGivesUp) != std::string::npos;
  }
  // Whether another session could take the area now.
  static bool AreaFree() {
    dos::AreaLock probe;
    return probe.TryTake() == dos::AreaLock::Outcome::Taken;
  }

  PausingConsole console;
  std::unique_ptr<Program> program;
};

TEST_F(SharedAreaTest, TheArchiverRunsWhileTheAreaIsHeldAndInheritsOnlyTheLockFile) {
  bool busy_shown = false;
  console.at_wait = [&] { busy_shown = busy_shown || BusyLineShown(); };
  console.PushKey(keys::kEnter).Type("A new upload").PushKey(keys::kF10);
  StartCommand(*program);
  EXPECT_EQ(drive.Read("LOCK.TXT"), "dir held\nfile held\n");
  EXPECT_FALSE(busy_shown) << "nothing else held the area";
  // The archiver holds the lock file's descriptor, and not the area's own.
  const fs::path area = fs::canonical(drive.path() / "area");
  const std::string fds = drive.Read("FDS.TXT");
  EXPECT_NE(fds.find((area / dos::kAreaLockFileName).string() + "\n"), std::string::npos) << fds;
  EXPECT_EQ(fds.find(area.string() + "\n"), std::string::npos) << fds;
  struct stat st;
  ASSERT_EQ(::stat((drive.path() / "area/TEST.ZIP").c_str(), &st), 0);
  EXPECT_EQ(drive.Read("IDENTITY.TXT"), std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino));
  EXPECT_TRUE(AreaFree()) << "the area stays held after Start";
  EXPECT_FALSE(fs::exists(area / dos::kAreaLockFileName));
}

// A line that waits for a key after the archiver's turn never keeps another
// session waiting for that key.
TEST_F(SharedAreaTest, TheAreaIsFreeBeforeAnyLineWaitsForAKey) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"the archiver failed", [&] { drive.Write("EXIT.TXT", "3"); }},
      {"the chosen archive is gone", [&] { fs::remove(drive.path() / "area/TEST.ZIP"); }},
  };
  for (const Case& c : cases) {
    drive.Write("area/TEST.ZIP", "the chosen archive");
    fs::remove(drive.path() / "EXIT.TXT");
    program = std::make_unique<Program>(console, *dos);
    config::EnsureConfig(*program);
    config::LoadSettings(*program);
    console.PushKey(keys::kEnter);
    ChooseArchive(*program);
    c.arrange();
    std::optional<bool> free_at_line;
    console.at_line = [&] { free_at_line = AreaFree(); };
    console.PushKey(keys::kEnter);
    dos::AreaLock area;
    ASSERT_EQ(area.TryTake(), dos::AreaLock::Outcome::Taken);
    RunArchiver(*program, area);
    ASSERT_EQ(console.lines_shown().size(), 1u) << c.what;
    EXPECT_EQ(free_at_line, true) << c.what;
    EXPECT_FALSE(area.held()) << c.what;
    console.at_line = nullptr;
    console = PausingConsole();
  }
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
  EXPECT_EQ(drive.Read("LOCK.TXT"), "dir held\nfile held\n");
}

TEST_F(SharedAreaTest, TheWaitingLinesNameTheHolderAndEscGivesTheWaitUp) {
  dos::AreaLock other;
  ASSERT_EQ(other.TryTake(), dos::AreaLock::Outcome::Taken);
  std::string holder_row;
  console.at_wait = [&] {
    if (BusyLineShown() && holder_row.empty()) holder_row = console.RowText(console.rows());
  };
  // Keys typed while waiting mean nothing there, until ESC.
  console.PushKey(keys::kEnter).Type("A new upload").PushKey(keys::kF10);
  console.PushPause(300).PushKey(keys::kF10).PushKey('q').PushPause(300).PushKey(keys::kEsc).PushKey(keys::kEnter);
  StartCommand(*program);
  const std::string named =
      "Held by " + dos::IdentifyThisMachine().host + ", process " + std::to_string(::getpid()) + ", since ";
  EXPECT_NE(holder_row.find(named), std::string::npos) << holder_row;
  EXPECT_NE(holder_row.find(std::string(kEscGivesUp)), std::string::npos) << holder_row;
  EXPECT_NE(console.RowText(console.rows()).find(kGaveUpLine), std::string::npos);
  EXPECT_FALSE(fs::exists(drive.path() / "area/FILE_ID.DIZ")) << "nothing is written";
  EXPECT_FALSE(fs::exists(drive.path() / "LOCK.TXT")) << "nothing is added";
  EXPECT_TRUE(other.held());
  EXPECT_TRUE(fs::exists(drive.path() / "area" / dos::kAreaLockFileName)) << "the holder's lock is left alone";
}

// An area that may be written and entered but not read can't be flocked (a
// flock needs the directory open for reading): the lock file holds it.
TEST_F(SharedAreaTest, AnAreaThatCannotBeReadIsHeldByItsLockFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any directory";
  fs::permissions(drive.path() / "area", fs::perms::owner_write | fs::perms::owner_exec);
  auto other = std::make_unique<dos::AreaLock>();
  ASSERT_EQ(other->TryTake(), dos::AreaLock::Outcome::Taken);
  int busy_waits = 0;
  console.at_wait = [&] {
    if (BusyLineShown() && ++busy_waits == 3) other.reset();
  };
  console.PushKey(keys::kEsc).PushKey(keys::kEnter);
  StartCommand(*program);
  fs::permissions(drive.path() / "area", fs::perms::owner_all);
  EXPECT_EQ(busy_waits, 3);
  EXPECT_EQ(drive.Read("area/FILE_ID.DIZ"), "Compose your FILE_ID.DIZ text here.\r\n");
  EXPECT_TRUE(console.lines_shown().empty());
}

// A stale lock file this user may not remove (another user's, in a sticky
// area) can't keep the area from being worked in: one line says other
// machines are not kept out, shown with nothing held, and the work goes on.
TEST_F(SharedAreaTest, ALockFileThatCannotBeRemovedIsSaidOnceWithNothingHeld) {
  if (::geteuid() == 0) GTEST_SKIP() << "root removes any file";
  const dos::ThisMachine here = dos::IdentifyThisMachine();
  std::ofstream(drive.path() / "area" / dos::kAreaLockFileName) << dos::FormatAreaLockRecord(
      dos::AreaLockRecord{here.host, here.boot, {::getpid(), 0}, std::nullopt, 1'798'000'000, 0});
  fs::permissions(drive.path() / "area", fs::perms::owner_read | fs::perms::owner_exec);
  std::optional<bool> free_at_key;
  console.at_key = [&] { free_at_key = AreaFree(); };
  console.PushKey(keys::kEnter);
  dos::AreaLock area;
  EXPECT_TRUE(TakeAreaLock(*program, area));
  EXPECT_EQ(free_at_key, true);
  EXPECT_NE(console.RowText(console.rows() - 1).find(kStaleLockStaysLine), std::string::npos);
  EXPECT_NE(console.RowText(console.rows()).find(kGoOnLine), std::string::npos);
  EXPECT_TRUE(area.held());
  EXPECT_EQ(area.shortfall(), dos::AreaLock::Shortfall::StaleLockStays);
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
