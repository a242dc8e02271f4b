// The current directory when names shift and directories vanish: a held
// directory is gone back to by identity, and a current directory that can't
// be found makes every name that depends on it name nothing, never a name in
// the root.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/dos.h"
#include "platform/dos/text_file.h"
#include "support/test_drive.h"

namespace quelt::dos {
namespace {

namespace fs = std::filesystem;
using testing::TestDrive;

class CurrentDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.drive.Write("srv/files/My Files/TEST.ZIP", "chosen");
    ASSERT_EQ(ErrorNumber(dos().current_dir.Change("C:\\SRV\\FILES\\MYFILE~1")), 0);
  }
  Dos& dos() { return *t.dos; }
  TestDrive t;
};

TEST_F(CurrentDirectoryTest, AHeldDirectoryIsGoneBackToAfterItsAliasPassedToASibling) {
  HeldDirectory held;
  ASSERT_EQ(ErrorNumber(dos().current_dir.Hold(held)), 0);
  ASSERT_EQ(ErrorNumber(dos().current_dir.Change("\\")), 0);
  // "My File" sorts before "My Files" and takes MYFILE~1 from it.
  fs::create_directories(t.drive.path() / "srv/files/My File");
  ASSERT_EQ(dos().HostPath("C:\\SRV\\FILES\\MYFILE~1"), (t.drive.path() / "srv/files/My File").string());
  EXPECT_EQ(ErrorNumber(dos().current_dir.ReturnTo(held)), 0);
  EXPECT_EQ(fs::current_path(), t.drive.path() / "srv/files/My Files");
  EXPECT_EQ(dos().current_dir.Path(), "C:\\SRV\\FILES\\MYFILE~2");
}

TEST_F(CurrentDirectoryTest, AHeldDirectoryThatWasMovedIsFollowed) {
  HeldDirectory held;
  ASSERT_EQ(ErrorNumber(dos().current_dir.Hold(held)), 0);
  ASSERT_EQ(ErrorNumber(dos().current_dir.Change("\\")), 0);
  fs::rename(t.drive.path() / "srv/files/My Files", t.drive.path() / "srv/MOVED");
  fs::create_directories(t.drive.path() / "srv/files/My Files");  // the old name, another directory
  EXPECT_EQ(ErrorNumber(dos().current_dir.ReturnTo(held)), 0);
  EXPECT_EQ(dos().current_dir.Path(), "C:\\SRV\\MOVED");
}

TEST_F(CurrentDirectoryTest, ARemovedHeldDirectoryCannotBeGoneBackTo) {
  HeldDirectory held, never;
  ASSERT_EQ(ErrorNumber(dos().current_dir.Hold(held)), 0);
  ASSERT_EQ(ErrorNumber(dos().current_dir.Change("\\")), 0);
  fs::remove_all(t.drive.path() / "srv/files/My Files");
  EXPECT_EQ(ErrorNumber(dos().current_dir.ReturnTo(held)), kPathNotFound);
  EXPECT_EQ(ErrorNumber(dos().current_dir.ReturnTo(never)), kPathNotFound);
  // Now inside the removed directory: nothing can be written anywhere.
  TextFile file(dos());
  EXPECT_EQ(ErrorNumber(file.Create("FILE_ID.DIZ")), kPathNotFound);
  EXPECT_FALSE(fs::exists(t.drive.path() / "FILE_ID.DIZ"));
}

// The starting directory removed under the program: names relative to it
// name nothing; absolute names still work.
TEST_F(CurrentDirectoryTest, ARemovedCurrentDirectoryIsNeverTakenForTheRoot) {
  t.drive.Write("FILE_ID.DIZ", "the root's own\r\n");
  t.drive.Write("QUELT.CFG", "C:\\UTIL\r\n");
  fs::remove_all(t.drive.path() / "srv/files/My Files");

  EXPECT_EQ(dos().current_dir.Path(), "");
  for (const char* name : {"FILE_ID.DIZ", "QUELT.CFG", "", ".", "..", "C:FILE_ID.DIZ"})
    EXPECT_FALSE(dos().HostPath(name)) << name;
  EXPECT_FALSE(dos().GetAttributes("QUELT.CFG"));
  EXPECT_FALSE(dos().DosPathOf("FILE_ID.DIZ"));
  DirectorySearch search;
  EXPECT_EQ(ErrorNumber(dos().finder.FindFirst("*.*", kAnyAttribute, search)), kPathNotFound);
  EXPECT_EQ(ErrorNumber(dos().finder.FindFirst("FILE_ID.DIZ", kAnyAttribute, search)), kPathNotFound);
  EXPECT_EQ(ErrorNumber(dos().current_dir.Change("..")), kPathNotFound);
  HeldDirectory held;
  EXPECT_EQ(ErrorNumber(dos().current_dir.Hold(held)), kPathNotFound);

  TextFile file(dos());
  EXPECT_EQ(ErrorNumber(file.OpenRead("FILE_ID.DIZ")), kPathNotFound);
  EXPECT_EQ(ErrorNumber(file.Create("FILE_ID.DIZ")), kPathNotFound);
  EXPECT_EQ(t.drive.Read("FILE_ID.DIZ"), "the root's own\r\n");

  // The drive itself is still there by full names.
  EXPECT_EQ(dos().GetAttributes("C:\\QUELT.CFG"), kArchive);
  EXPECT_EQ(ErrorNumber(dos().current_dir.Change("C:\\SRV")), 0);
  EXPECT_EQ(dos().current_dir.Path(), "C:\\SRV");
}

TEST_F(CurrentDirectoryTest, ACurrentDirectoryOutsideTheDriveIsNoDirectoryOnIt) {
  TestDrive other;  // another drive; this one's directory lies outside it
  fs::current_path(t.drive.path() / "srv/files/My Files");
  other.drive.Write("TEST.ZIP", "the other root's");
  EXPECT_EQ(other.dos->current_dir.Path(), "");
  EXPECT_FALSE(other.dos->HostPath("TEST.ZIP"));
  EXPECT_EQ(other.dos->HostPath("C:\\TEST.ZIP"), (other.drive.path() / "TEST.ZIP").string());
}

// A NUL ends a host name early: "C:\SRV\FILES\MYFILE~1\TEST.ZIP\0X" would
// otherwise name TEST.ZIP. A name holding one names nothing.
TEST_F(CurrentDirectoryTest, ANameHoldingANulIsInvalidNeverItsPrefix) {
  using namespace std::string_literals;
  for (const std::string& name : {"C:\\SRV\\FILES\\MYFILE~1\\TEST.ZIP\0X"s, "C:\\SRV\0\\FILES"s, "TEST.ZIP\0"s,
                                  "C:\\SRV\\FILES\\MYFILE~1\\NEW\0.TXT"s}) {
    EXPECT_FALSE(dos().HostPath(name)) << name.size();
    EXPECT_FALSE(dos().GetAttributes(name));
    EXPECT_FALSE(dos().IdentifyFile(name));
    EXPECT_EQ(ErrorNumber(dos().current_dir.Change(name)), kPathNotFound);
    TextFile file(dos());
    EXPECT_EQ(ErrorNumber(file.OpenRead(name)), kPathNotFound);
    EXPECT_EQ(ErrorNumber(file.Create(name)), kPathNotFound);
  }
  EXPECT_FALSE(fs::exists(t.drive.path() / "srv/files/My Files/NEW"));
  EXPECT_EQ(t.drive.Read("srv/files/My Files/TEST.ZIP"), "chosen");
}

}  // namespace
}  // namespace quelt::dos
