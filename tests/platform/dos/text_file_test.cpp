// Text files: reading by lines, saving through a new version of the file, and every
// failure with its DOS error number.
#include "platform/dos/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>

#include "support/test_drive.h"

namespace quelt::dos {
namespace {

namespace fs = std::filesystem;
using testing::TestDrive;

class TextFileTest : public ::testing::Test {
 protected:
  // Names in the drive's root directory, apart from the ones a test made.
  std::set<std::string> Entries(const std::string& dir = "") const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(t.drive.path() / dir)) names.insert(e.path().filename().string());
    return names;
  }
  int Save(const std::string& name, const std::vector<std::string>& lines) {
    TextFile f(*t.dos);
    if (int e = ErrorNumber(f.Create(name))) return e;
    for (const auto& l : lines)
      if (int e = ErrorNumber(f.WriteLine(l))) return e;
    return ErrorNumber(f.Close());
  }
  TestDrive t;
};

TEST_F(TextFileTest, WritesLinesWithCrLfAndNothingElse) {
  ASSERT_EQ(Save("OUT.TXT", {"C:\\UTIL", "", "Y"}), 0);
  EXPECT_EQ(t.drive.Read("OUT.TXT"), "C:\\UTIL\r\n\r\nY\r\n");
  ASSERT_EQ(Save("EMPTY.TXT", {}), 0);
  EXPECT_TRUE(fs::exists(t.drive.path() / "EMPTY.TXT"));
  EXPECT_EQ(fs::file_size(t.drive.path() / "EMPTY.TXT"), 0u);
  EXPECT_EQ(Entries(), (std::set<std::string>{"OUT.TXT", "EMPTY.TXT"}));  // no temporary left
}

TEST_F(TextFileTest, ReplacesAnExistingFileUnderItsHostNameKeepingItsMode) {
  auto p = t.drive.Write("sub/file_id.diz", "old contents\r\n");
  fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_EQ(Save("SUB\\FILE_ID.DIZ", {"new"}), 0);
  EXPECT_EQ(t.drive.Read("sub/file_id.diz"), "new\r\n");
  EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Entries("sub"), (std::set<std::string>{"file_id.diz"}));
}

TEST_F(TextFileTest, ASymbolicLinkAtTheTargetIsReplacedNotWrittenThrough) {
  t.drive.Write("elsewhere.txt", "keep me\r\n");
  fs::create_symlink(t.drive.path() / "elsewhere.txt", t.drive.path() / "LINK.TXT");
  ASSERT_EQ(Save("LINK.TXT", {"fresh"}), 0);
  EXPECT_EQ(t.drive.Read("elsewhere.txt"), "keep me\r\n");
  EXPECT_FALSE(fs::is_symlink(t.drive.path() / "LINK.TXT"));
  EXPECT_EQ(t.drive.Read("LINK.TXT"), "fresh\r\n");
}

TEST_F(TextFileTest, ADanglingLinkAtTheTargetIsReplacedAndNothingIsMadeWhereItPointed) {
  fs::create_directories(t.drive.path() / "away");
  fs::create_symlink(t.drive.path() / "away" / "made.txt", t.drive.path() / "FILE_ID.DIZ");
  TextFile reader(*t.dos);
  EXPECT_EQ(ErrorNumber(reader.OpenRead("FILE_ID.DIZ")), kFileNotFound);
  ASSERT_EQ(Save("FILE_ID.DIZ", {"fresh"}), 0);
  EXPECT_FALSE(fs::is_symlink(t.drive.path() / "FILE_ID.DIZ"));
  EXPECT_EQ(t.drive.Read("FILE_ID.DIZ"), "fresh\r\n");
  EXPECT_TRUE(fs::is_empty(t.drive.path() / "away"));
}

TEST_F(TextFileTest, ReadsByTheLineRules) {
  t.drive.Write("in.txt",
                "first\r\nsecond line that is long\rthird\x1a"
                "after\r\n");
  TextFile f(*t.dos);
  ASSERT_EQ(ErrorNumber(f.OpenRead("IN.TXT")), 0);
  std::vector<std::string> lines;
  for (int i = 0; i < 4; ++i) {
    auto line = f.ReadLine(11);
    ASSERT_TRUE(line) << line.error();
    lines.push_back(*line);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"first", "second line", "third", ""}));
  EXPECT_EQ(ErrorNumber(f.Close()), 0);
}

// A failed save leaves the old file byte for byte and no temporary file.
class FailedSave : public TextFileTest, public ::testing::WithParamInterface<std::tuple<FileOp, int>> {};

TEST_P(FailedSave, LeavesTheOldFileAndNoTemporary) {
  const std::string old = "old\r\n\x80\xff\r\n";
  t.drive.Write("KEEP.TXT", old);
  auto [op, error] = GetParam();
  t.faults.Inject(op, error);
  std::vector<std::string> lines(2000, std::string(40, 'x'));  // more than one buffer's worth
  EXPECT_EQ(Save("KEEP.TXT", lines), error);
  EXPECT_EQ(t.drive.Read("KEEP.TXT"), old);
  EXPECT_EQ(Entries(), (std::set<std::string>{"KEEP.TXT"}));
}

std::string FailedSaveName(const ::testing::TestParamInfo<std::tuple<FileOp, int>>& info) {
  static const char* const kOps[] = {"Open", "Create", "Read", "Write", "Close"};
  return std::string(kOps[static_cast<int>(std::get<0>(info.param))]) + "Fails" +
         std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Seam, FailedSave,
                         ::testing::Combine(::testing::Values(FileOp::Create, FileOp::Write, FileOp::Close),
                                            ::testing::Values(kDiskFull, kWriteProtected, kDriveNotReady,
                                                              kHardwareFailure, kAccessDenied)),
                         FailedSaveName);

TEST_F(TextFileTest, AFaultCanHitALaterCall) {
  t.drive.Write("KEEP.TXT", "old\r\n");
  t.faults.Inject(FileOp::Write, kDiskFull, 3);
  TextFile f(*t.dos);
  ASSERT_EQ(ErrorNumber(f.Create("KEEP.TXT")), 0);
  EXPECT_EQ(ErrorNumber(f.WriteLine("1")), 0);
  EXPECT_EQ(ErrorNumber(f.WriteLine("2")), 0);
  EXPECT_EQ(ErrorNumber(f.WriteLine("3")), kDiskFull);
  EXPECT_EQ(ErrorNumber(f.WriteLine("4")), 0);  // one call only
}

TEST_F(TextFileTest, ReadFaultsComeThroughTheSeam) {
  t.drive.Write("IN.TXT", "a\r\n");
  for (FileOp op : {FileOp::Open, FileOp::Read, FileOp::Close}) {
    t.faults.Inject(op, kHardwareFailure);
    TextFile f(*t.dos);
    int first = ErrorNumber(f.OpenRead("IN.TXT"));
    int second = first ? first : ErrorNumber(f.ReadLine(20));
    int third = second ? second : ErrorNumber(f.Close());
    EXPECT_EQ(third, kHardwareFailure);
  }
}

TEST_F(TextFileTest, HostFailuresGetTheirDosNumbers) {
  t.drive.Write("dir/x", "");
  auto ro = t.drive.Write("RO.TXT", "read only\r\n");
  fs::permissions(ro, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  struct Case {
    const char* name;
    bool create;
    int expected;
  };
  const Case cases[] = {
      {"NONE.TXT", false, kFileNotFound},
      {"C:\\NOSUCH\\NONE.TXT", false, kPathNotFound},
      {"DIR", false, kAccessDenied},  // a directory opened as a file
      {"", false, kFileNotFound},     // never the standard input
      {"D:\\NONE.TXT", false, kPathNotFound},
      {"C:\\NOSUCH\\NEW.TXT", true, kPathNotFound},
      {"DIR", true, kAccessDenied},
      {"RO.TXT", true, kAccessDenied},  // refused even as root
      {"RO.TXT\\X.TXT", true, kPathNotFound},
  };
  for (const auto& c : cases) {
    TextFile f(*t.dos);
    EXPECT_EQ(c.create ? ErrorNumber(f.Create(c.name)) : ErrorNumber(f.OpenRead(c.name)), c.expected)
        << c.name << " create=" << c.create;
  }
  EXPECT_EQ(t.drive.Read("RO.TXT"), "read only\r\n");
  TextFile f(*t.dos);
  EXPECT_EQ(ErrorNumber(f.OpenRead("RO.TXT")), 0);  // reading a read-only file is fine
}

TEST_F(TextFileTest, ALockedDirectoryRefusesTheSaveWhereTheHostDoes) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
  fs::create_directories(t.drive.path() / "locked");
  fs::permissions(t.drive.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(Save("LOCKED\\NEW.TXT", {"x"}), kAccessDenied);
}

TEST_F(TextFileTest, AnAbandonedFileLeavesTheTargetUntouched) {
  t.drive.Write("KEEP.TXT", "old\r\n");
  {
    TextFile f(*t.dos);
    ASSERT_EQ(ErrorNumber(f.Create("KEEP.TXT")), 0);
    ASSERT_EQ(ErrorNumber(f.WriteLine("never")), 0);
  }
  EXPECT_EQ(t.drive.Read("KEEP.TXT"), "old\r\n");
  EXPECT_EQ(Entries(), (std::set<std::string>{"KEEP.TXT"}));
}

// The file a save put in place is handed over held, by its identity: the
// name can come to name another file (an uploader renames one over it),
// the hold still names the file written, and only that.
TEST_F(TextFileTest, TheFileASaveWroteIsHandedOverHeld) {
  TextFile f(*t.dos);
  ASSERT_EQ(ErrorNumber(f.Create("FILE_ID.DIZ")), 0);
  ASSERT_EQ(ErrorNumber(f.WriteLine("saved")), 0);
  EXPECT_FALSE(f.TakeWrittenFile().held()) << "nothing is in place before the close";
  ASSERT_EQ(ErrorNumber(f.Close()), 0);
  HeldFile written = f.TakeWrittenFile();
  ASSERT_TRUE(written.held());
  const auto saved = t.dos->IdentifyFile("FILE_ID.DIZ");
  ASSERT_TRUE(saved.has_value());
  EXPECT_EQ(written.identity(), saved);
  EXPECT_FALSE(f.TakeWrittenFile().held()) << "handed over once";
  t.drive.Write("upload.txt", "an uploader's\r\n");
  fs::rename(t.drive.path() / "upload.txt", t.drive.path() / "FILE_ID.DIZ");
  EXPECT_NE(t.dos->IdentifyFile("FILE_ID.DIZ"), saved);
  EXPECT_EQ(written.identity(), saved);
  // A save that fails at its close puts nothing in place.
  TextFile failed(*t.dos);
  ASSERT_EQ(ErrorNumber(failed.Create("FILE_ID.DIZ")), 0);
  t.faults.Inject(FileOp::Close, kDiskFull);
  EXPECT_EQ(ErrorNumber(failed.Close()), kDiskFull);
  EXPECT_FALSE(failed.TakeWrittenFile().held());
}

// A save killed at once (SIGKILL: no handler runs) leaves no name in the
// directory, whether it replaced a file or made a new one, and the old file
// as it was. The new version has no name until it takes the old one's place.
TEST_F(TextFileTest, AKilledSaveLeavesNoNewName) {
  t.drive.Write("KEEP.TXT", "old\r\n");
  for (const char* name : {"KEEP.TXT", "NEW.TXT"}) {
    for (int lines : {1, 2000}) {  // in the buffer, or written out already
      EXPECT_EXIT(
          {
            TextFile f(*t.dos);
            if (ErrorNumber(f.Create(name)) != 0) std::_Exit(1);
            for (int i = 0; i < lines; ++i)
              if (ErrorNumber(f.WriteLine(std::string(40, 'x'))) != 0) std::_Exit(1);
            ::raise(SIGKILL);
            std::_Exit(2);
          },
          ::testing::KilledBySignal(SIGKILL), "");
      EXPECT_EQ(Entries(), (std::set<std::string>{"KEEP.TXT"})) << name << ", " << lines << " lines";
      EXPECT_EQ(t.drive.Read("KEEP.TXT"), "old\r\n");
    }
  }
}

// The directory is held from Create on: a save whose directory is moved
// meanwhile lands in it where it is now, and leaves nothing at the old place.
TEST_F(TextFileTest, ASaveGoesIntoItsDirectoryWhereverItIsMoved) {
  t.drive.Write("area/FILE_ID.DIZ", "old\r\n");
  TextFile f(*t.dos);
  ASSERT_EQ(ErrorNumber(f.Create("AREA\\FILE_ID.DIZ")), 0);
  ASSERT_EQ(ErrorNumber(f.WriteLine("new")), 0);
  fs::rename(t.drive.path() / "area", t.drive.path() / "moved");
  fs::create_directory(t.drive.path() / "area");
  ASSERT_EQ(ErrorNumber(f.Close()), 0);
  EXPECT_EQ(t.drive.Read("moved/FILE_ID.DIZ"), "new\r\n");
  EXPECT_TRUE(fs::is_empty(t.drive.path() / "area"));
  EXPECT_EQ(Entries("moved"), (std::set<std::string>{"FILE_ID.DIZ"}));
}

// Links at the name: a link read with links not followed is no file; a save
// that replaces it makes a fresh file (mode from the umask, nothing from the
// target) and leaves the target as it was; a save that writes through
// replaces the target and keeps the link.
TEST_F(TextFileTest, LinksAreReadOrWrittenThroughOnlyWhereAsked) {
  auto secret = t.drive.Write("private/secret.txt", "root:secret\r\n");
  fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(secret, t.drive.path() / "FILE_ID.DIZ");
  TextFile reader(*t.dos);
  EXPECT_EQ(ErrorNumber(reader.OpenRead("FILE_ID.DIZ", TextFile::Links::NotFollowed)), kFileNotFound);
  EXPECT_EQ(reader.DescribeFailure(kFileNotFound), "FILE_ID.DIZ: no such file (it is a symbolic link)");
  EXPECT_EQ(ErrorNumber(reader.OpenRead("FILE_ID.DIZ")), 0);  // followed where that is asked for

  ASSERT_EQ(Save("FILE_ID.DIZ", {"fresh"}), 0);
  EXPECT_FALSE(fs::is_symlink(t.drive.path() / "FILE_ID.DIZ"));
  EXPECT_EQ(t.drive.Read("FILE_ID.DIZ"), "fresh\r\n");
  EXPECT_EQ(t.drive.Read("private/secret.txt"), "root:secret\r\n");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(static_cast<mode_t>(fs::status(t.drive.path() / "FILE_ID.DIZ").permissions() & fs::perms::all),
            0666 & ~mask);

  auto shared = t.drive.Write("shared/quelt.cfg", "old\r\n");
  fs::create_symlink("shared/quelt.cfg", t.drive.path() / "QUELT.CFG");  // relative, as a sysop makes it
  TextFile writer(*t.dos);
  ASSERT_EQ(ErrorNumber(writer.Create("QUELT.CFG", io::LinkPolicy::WriteThroughLink)), 0);
  ASSERT_EQ(ErrorNumber(writer.WriteLine("new")), 0);
  ASSERT_EQ(ErrorNumber(writer.Close()), 0);
  EXPECT_TRUE(fs::is_symlink(t.drive.path() / "QUELT.CFG"));
  EXPECT_EQ(t.drive.Read("shared/quelt.cfg"), "new\r\n");
  EXPECT_EQ(Entries("shared"), (std::set<std::string>{"quelt.cfg"}));
}

}  // namespace
}  // namespace quelt::dos
