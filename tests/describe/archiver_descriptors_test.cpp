// What the archiver's process holds open of the files area when Start runs
// it: never the area's directory, and of the area's lock only the lock
// file's descriptor, once, with its flock (so that the area stays held until
// the archiver has ended). A descriptor on the directory handed down would
// let the archiver, or whatever it starts, reach the area after it has been
// renamed or replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "describe/start_command.h"
#include "platform/console/headless_console.h"
#include "platform/console/key_codes.h"
#include "platform/dos/area_lock.h"
#include "platform/dos/dos.h"
#include "program/program.h"
#include "support/test_drive.h"

namespace quelt::describe {
namespace {

namespace fs = std::filesystem;

// One descriptor of the archiver's process: where it leads, and whether an
// flock is held through it.
struct OpenDescriptor {
  std::string number, target;
  bool locked = false;
};

// The drive C: (testing::TestDrive) puts the current directory back after.
class ArchiverDescriptorsTest : public ::testing::Test, protected testing::TestDrive {
 protected:
  ArchiverDescriptorsTest() {
    drive.Write("util/QUELT.CFG", "C:\\UTIL\r\nC:\\UTIL\r\nN\r\nN\r\n");
    // The archiver lists its own descriptors: number, target, and "locked"
    // where the kernel shows an flock held through it.
    auto script = drive.Write("util/PKZIP.EXE",
                              "#!/bin/sh\nfor fd in /proc/$$/fd/*; do n=${fd##*/}; l=free;\n"
                              "  grep -q '^lock:' /proc/$$/fdinfo/$n 2>/dev/null && l=locked;\n"
                              "  printf '%s %s %s\\n' \"$n\" \"$l\" \"$(readlink \"$fd\")\";\ndone > " +
                                  (drive.path() / "FDS.TXT").string() + "\n");
    ::chmod(script.c_str(), 0755);
    drive.Write("area/TEST.ZIP", "the chosen archive");
    fs::current_path(drive.path() / "area");
    dos->environment.SetHostPathVariable((drive.path() / "util").string());
    program = std::make_unique<Program>(console, *dos);
  }
  std::vector<OpenDescriptor> ArchiversDescriptors() {
    std::vector<OpenDescriptor> found;
    std::istringstream lines(drive.Read("FDS.TXT"));
    std::string number, lock, target;
    while (lines >> number >> lock && std::getline(lines >> std::ws, target))
      found.push_back({number, target, lock == "locked"});
    return found;
  }

  console::HeadlessConsole console;
  std::unique_ptr<Program> program;
};

TEST_F(ArchiverDescriptorsTest, TheAreaIsOpenInTheArchiverOnlyAsItsLockFile) {
  console.PushKey(keys::kEnter).Type("A new upload").PushKey(keys::kF10);
  StartCommand(*program);
  const std::vector<OpenDescriptor> open = ArchiversDescriptors();
  ASSERT_GE(open.size(), 3u) << "the archiver did not run, or listed nothing";
  const std::string area = fs::canonical(drive.path() / "area").string();
  const std::string lock_file = area + "/" + dos::kAreaLockFileName;
  int lock_files = 0;
  for (const OpenDescriptor& d : open) {
    EXPECT_NE(d.target, area) << "descriptor " << d.number << " holds the area's directory open";
    if (d.target != lock_file) continue;
    EXPECT_TRUE(d.locked) << "descriptor " << d.number << " is the lock file without its flock";
    ++lock_files;
  }
  EXPECT_EQ(lock_files, 1) << "the area's lock is handed down once";
}

}  // namespace
}  // namespace quelt::describe
