// The whole Start command in a files area that changes while the user
// chooses: a sibling directory that takes the starting directory's alias, an
// archive removed or replaced before it is chosen, the starting directory
// removed. The description goes into the directory the user started in and
// into the archive chosen, or nowhere, and the user is told.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "program/program.h"
#include "describe/start_command.h"
#include "platform/console/headless_console.h"
#include "platform/console/key_codes.h"
#include "platform/dos/dos.h"
#include "support/program_end.h"
#include "support/test_drive.h"
#include "support/test_program.h"

namespace quelt::describe {
namespace {

namespace fs = std::filesystem;

// A headless console that runs a change on the drive just before it hands
// out the event it was given for.
class ChangingConsole : public console::HeadlessConsole {
 public:
  void ChangeBefore(std::size_t event_number, std::function<void()> change) {
    at_ = event_number;
    change_ = std::move(change);
  }
  console::Event WaitEvent() override {
    Count();
    return HeadlessConsole::WaitEvent();
  }
  std::optional<console::Event> PollEvent(int timeout_ms) override {
    Count();
    return HeadlessConsole::PollEvent(timeout_ms);
  }

 private:
  void Count() {
    if (++taken_ == at_ && change_) change_();
  }
  std::size_t at_ = 0, taken_ = 0;
  std::function<void()> change_;
};

// The drive C: (testing::TestDrive) puts the current directory back after.
class StartWhileFilesChange : public ::testing::Test, protected testing::TestDrive {
 protected:
  StartWhileFilesChange() {
    drive.Write("util/QUELT.CFG", "C:\\UTIL\r\nC:\\UTIL\r\nN\r\nN\r\n");
    // A stand-in archiver that only leaves a mark that it ran.
    auto script = drive.Write("util/PKZIP.EXE", "#!/bin/sh\ntouch " + (drive.path() / "RAN").string() + "\n");
    ::chmod(script.c_str(), 0755);
    drive.Write("srv/files/My Files/TEST.ZIP", "the chosen archive");
    fs::current_path(drive.path() / "srv/files/My Files");
    dos->environment.SetHostPathVariable((drive.path() / "util").string());
    program = std::make_unique<Program>(console, *dos);
  }
  fs::path Area(const std::string& rel = "") const { return drive.path() / "srv/files" / rel; }
  // Start: Enter on TEST.ZIP (the first entry), a line typed, F10, then a
  // key for the line that says why nothing was added.
  void StartAndChoose() {
    console.PushKey(keys::kEnter).Type("A new upload").PushKey(keys::kF10).PushKey(' ');
    StartCommand(*program);
  }
  std::vector<std::string> ShownLines() const {
    std::vector<std::string> lines;
    // The words of each line as said; where the line breaks on the screen is
    // the message breaker's own concern.
    for (const auto& l : console.lines_shown()) {
      std::string words = l.text;
      std::replace(words.begin(), words.end(), '\n', ' ');
      lines.push_back(words);
    }
    return lines;
  }

  ChangingConsole console;
  std::unique_ptr<Program> program;
};

TEST_F(StartWhileFilesChange, WithNothingChangedTheArchiverRunsInTheStartingDirectory) {
  console.PushKey(keys::kEnter).Type("A new upload").PushKey(keys::kF10);
  StartCommand(*program);
  EXPECT_EQ(program->ChosenArchive, "C:\\SRV\\FILES\\MYFILE~1\\TEST.ZIP");
  EXPECT_TRUE(fs::exists(drive.path() / "RAN"));
  EXPECT_TRUE(ShownLines().empty());
  EXPECT_TRUE(fs::exists(Area("My Files/FILE_ID.DIZ")));
}

// "My File" sorts before "My Files" and takes its alias MYFILE~1 while the
// list is shown: the description still goes into the directory the user
// started in, the name chosen, which now names nothing, is never handed to
// the archiver, and the line says where the archive is now.
TEST_F(StartWhileFilesChange, ASiblingThatTakesTheAliasGetsNothing) {
  console.ChangeBefore(1, [&] { fs::create_directories(Area("My File")); });
  StartAndChoose();
  EXPECT_EQ(fs::current_path(), Area("My Files"));
  EXPECT_EQ(drive.Read("srv/files/My Files/FILE_ID.DIZ").substr(0, 12), "A new upload");
  EXPECT_TRUE(fs::is_empty(Area("My File")));
  EXPECT_EQ(drive.Read("srv/files/My Files/TEST.ZIP"), "the chosen archive");
  EXPECT_FALSE(fs::exists(drive.path() / "RAN"));
  // The archive is still there, under the name its directory has now.
  EXPECT_EQ(ShownLines(), std::vector<std::string>{"The name C:\\SRV\\FILES\\MYFILE~1\\TEST.ZIP no longer names the "
                                                   "chosen archive, which is now C:\\SRV\\FILES\\MYFILE~2\\TEST.ZIP; "
                                                   "nothing was added. Press any key."});
}

struct ArchiveChange {
  std::string what;
  void (*change)(const fs::path& area);
  std::string line;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const ArchiveChange& c, std::ostream* os) { *os << c.what; }
};

class ChosenArchiveChanges : public StartWhileFilesChange, public ::testing::WithParamInterface<ArchiveChange> {};

// The archive removed, or replaced by another file, while the list shows
// it: no archive is made and none other is added to.
TEST_P(ChosenArchiveChanges, NothingIsAddedAndOneLineSaysSo) {
  const fs::path area = Area();
  console.ChangeBefore(1, [&] { GetParam().change(area); });
  StartAndChoose();
  EXPECT_FALSE(fs::exists(drive.path() / "RAN"));
  EXPECT_EQ(ShownLines(), std::vector<std::string>{GetParam().line});
  EXPECT_EQ(console.pending(), 0u) << "the key was not waited for";
  EXPECT_TRUE(fs::exists(Area("My Files/FILE_ID.DIZ")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChosenArchiveChanges,
    ::testing::Values(
        ArchiveChange{"removed", [](const fs::path& a) { fs::remove(a / "My Files/TEST.ZIP"); },
                      "The chosen archive C:\\SRV\\FILES\\MYFILE~1\\TEST.ZIP no longer exists; nothing was added. "
                      "Press any key."},
        ArchiveChange{"replaced",
                      [](const fs::path& a) {
                        fs::copy_file(a / "My Files/TEST.ZIP", a / "My Files/NEW.TMP");
                        fs::rename(a / "My Files/NEW.TMP", a / "My Files/TEST.ZIP");
                      },
                      "C:\\SRV\\FILES\\MYFILE~1\\TEST.ZIP no longer names the archive that was chosen; nothing was "
                      "added. Press any key."}),
    [](const auto& info) { return info.param.what; });

// The starting directory removed while the menu showed: the command stops
// with the error for a missing path before anything is written, and nothing
// lands in the root.
TEST_F(StartWhileFilesChange, ARemovedStartingDirectoryStopsWithError3AndWritesNothing) {
  fs::remove_all(Area("My Files"));
  console.PushKey(keys::kEsc);
  ProgramEnd end = testing::EndOf([&] { StartCommand(*program); });
  EXPECT_EQ(end.exit_code, 3);
  EXPECT_EQ(end.report, "Runtime error 003 at 1502:0046.\r\n");
  EXPECT_FALSE(fs::exists(drive.path() / "FILE_ID.DIZ"));
  EXPECT_FALSE(fs::exists(drive.path() / "RAN"));
}

// Removed while the list is shown: the way back fails, and the command stops
// before the editor and before anything is written.
TEST_F(StartWhileFilesChange, AStartingDirectoryRemovedDuringTheChoiceStopsBeforeTheEditor) {
  fs::create_directories(Area("My Files/SUB"));
  drive.Write("srv/files/My Files/SUB/OTHER.ZIP", "another");
  // Into SUB (after TEST.ZIP and ".."), remove the start, choose OTHER.ZIP.
  console.PushKeys({keys::kDown, keys::kDown, keys::kEnter, keys::kDown});
  console.ChangeBefore(4, [&] {
    fs::rename(Area("My Files/SUB"), drive.path() / "SUB");
    fs::remove_all(Area("My Files"));
  });
  console.PushKey(keys::kEnter);
  ProgramEnd end = testing::EndOf([&] { StartCommand(*program); });
  EXPECT_EQ(end.exit_code, 3);
  EXPECT_EQ(end.report, "Runtime error 003 at 1502:00B3.\r\n");
  EXPECT_EQ(console.pending(), 0u);
  EXPECT_FALSE(fs::exists(drive.path() / "FILE_ID.DIZ"));
  EXPECT_FALSE(fs::exists(drive.path() / "SUB/FILE_ID.DIZ"));
  EXPECT_FALSE(fs::exists(drive.path() / "RAN"));
}

// Each message names what failed. A case arranges the drive and the keys,
// then Start runs; the message is the line shown, or the words under the
// run-time error report.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

struct NamedFailure {
  std::string what;
  void (*arrange)(ChangingConsole& console, const fs::path& root);
  std::string message;
  bool ends;  // the run ends with the report (else a line waits for a key)
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const NamedFailure& c, std::ostream* os) { *os << c.what; }
};

class MessagesNameWhatFailed : public StartWhileFilesChange, public ::testing::WithParamInterface<NamedFailure> {};

TEST_P(MessagesNameWhatFailed, InWords) {
  GetParam().arrange(console, drive.path());
  if (GetParam().ends) {
    ProgramEnd end = testing::EndOf([&] { StartCommand(*program); });
    EXPECT_EQ(end.exit_code, 3);
    EXPECT_EQ(end.explanation, GetParam().message);
  } else {
    StartCommand(*program);
    EXPECT_EQ(ShownLines(), std::vector<std::string>{GetParam().message});
  }
  EXPECT_FALSE(fs::exists(drive.path() / "RAN"));
  // A tree deeper than a host path can name is removed by a walk of its own.
  fs::current_path(drive.path());
  if (fs::exists(drive.path() / "deep")) {
    EXPECT_EQ(std::system(("rm -rf '" + (drive.path() / "deep").string() + "'").c_str()), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MessagesNameWhatFailed,
    ::testing::Values(
        NamedFailure{"an_upload_takes_the_archive_alias",
                     [](ChangingConsole& console, const fs::path& root) {
                       const fs::path area = root / "srv/files/My Files";
                       WriteFile(area / "Sysop Utilities 2024.zip", "the chosen archive");
                       // SYSOPU~1.ZIP, below TEST.ZIP; the upload comes while the user types.
                       console.PushKeys({keys::kDown, keys::kEnter});
                       console.ChangeBefore(3, [area] { WriteFile(area / "Sysop U 2000.zip", "an upload"); });
                       console.Type("x").PushKey(keys::kF10).PushKey(' ');
                     },
                     "The name C:\\SRV\\FILES\\MYFILE~1\\SYSOPU~1.ZIP no longer names the chosen archive, which is "
                     "now C:\\SRV\\FILES\\MYFILE~1\\SYSOPU~2.ZIP; nothing was added. Press any key.",
                     false},
        NamedFailure{"the_way_back_to_the_start_fails",
                     [](ChangingConsole& console, const fs::path& root) {
                       const fs::path area = root / "srv/files/My Files";
                       WriteFile(area / "SUB/OTHER.ZIP", "another");
                       console.PushKeys({keys::kDown, keys::kDown, keys::kEnter, keys::kDown});
                       console.ChangeBefore(4, [area, root] {
                         fs::rename(area / "SUB", root / "SUB");
                         fs::remove_all(area);
                       });
                       console.PushKey(keys::kEnter);
                     },
                     "C:\\SRV\\FILES\\MYFILE~1: no such directory (the directory Start began in has been removed; "
                     "nothing was written)",
                     true},
        NamedFailure{"the_start_directory_is_gone",
                     [](ChangingConsole& console, const fs::path& root) {
                       fs::remove_all(root / "srv/files/My Files");
                       console.PushKey(keys::kEsc);
                     },
                     "The current directory: no such directory (it has been removed)", true},
        NamedFailure{"the_start_directory_lies_deeper_than_a_path_may_reach",
                     [](ChangingConsole& console, const fs::path& root) {
                       fs::current_path(root);
                       fs::create_directory("deep");
                       fs::current_path("deep");
                       for (int i = 0; i < 24; ++i) {
                         fs::create_directory(std::string(200, 'd'));
                         fs::current_path(std::string(200, 'd'));
                       }
                       console.PushKey(keys::kEsc);
                     },
                     "The current directory: no such directory (it lies deeper than the 4096 bytes a path may hold "
                     "on this host)",
                     true}),
    [](const auto& info) { return info.param.what; });

}  // namespace
}  // namespace quelt::describe
