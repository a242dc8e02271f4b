// QUELT.CFG on a temporary drive: the search, reading, writing and failures.
#include "config/config_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/console/key_codes.h"
#include "platform/dos/dos_errors.h"
#include "platform/base/program_end.h"
#include "support/program_end.h"
#include "support/test_program.h"

namespace quelt::config {
namespace {

using testing::EndOf;

namespace fs = std::filesystem;
using testing::TestProgram;

// GoogleTest builds a new fixture for each test, so files, settings, faults and pushed keys don't
// carry over from one test to the next.
class ConfigFileTest : public ::testing::Test {
 protected:
  // Without this the PATH of the machine running the tests could take part in the search. A test
  // that needs PATH sets it afterwards.
  void SetUp() override { t.dos->environment.SetHostPathVariable(std::nullopt); }
  // PATH as the host has it, with directories below the drive's root.
  void SetPath(const std::string& entries) { t.dos->environment.SetHostPathVariable(entries); }
  // PATH entries are given as host paths, while ConfigPath is expected as a DOS name, so the tests
  // need both forms of the same directory.
  std::string Host(const std::string& rel) const { return (t.drive.path() / rel).string(); }
  void SetSettings(const char* program, const char* archiver, const char* av, const char* comment) {
    t.p().Settings.ProgramPath = program;
    t.p().Settings.ArchiverPath = archiver;
    t.p().Settings.AuthenticityVerification = av;
    t.p().Settings.DefaultZipComment = comment;
  }
  // Comparing the complete set of names shows up anything left beside QUELT.CFG, which a check for
  // the one file would miss.
  std::set<std::string> Entries(const std::string& dir) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(t.drive.path() / dir)) names.insert(e.path().filename().string());
    return names;
  }
  TestProgram t;
};

TEST_F(ConfigFileTest, TheCurrentDirectoryComesBeforePath) {
  t.drive.Write("work/QUELT.CFG", "");
  t.drive.Write("util/QUELT.CFG", "");
  SetPath(Host("util"));
  ASSERT_EQ(dos::ErrorNumber(t.dos->current_dir.Change("C:\\WORK")), 0);
  LocateConfig(t.p());
  EXPECT_EQ(t.p().ConfigPath, "C:\\WORK\\QUELT.CFG");
  // With the nearer file gone, the second search must replace the name the first one left in
  // ConfigPath.
  fs::remove(t.drive.path() / "work/QUELT.CFG");
  LocateConfig(t.p());
  EXPECT_EQ(t.p().ConfigPath, "C:\\UTIL\\QUELT.CFG");
}

TEST_F(ConfigFileTest, ADirectoryNamedQueltCfgIsPassedOver) {
  fs::create_directories(t.drive.path() / "work/quelt.cfg");
  // The lower case file is found all the same, and ConfigPath gives its directory and name in
  // capitals.
  t.drive.Write("Tools/quelt.cfg", "");
  // The first entry names no directory, so the search must also get past that to reach Tools.
  SetPath(Host("nosuch") + ":" + Host("Tools"));
  ASSERT_EQ(dos::ErrorNumber(t.dos->current_dir.Change("C:\\WORK")), 0);
  LocateConfig(t.p());
  EXPECT_EQ(t.p().ConfigPath, "C:\\TOOLS\\QUELT.CFG");
}

TEST_F(ConfigFileTest, ARelativePathItemCountsFromTheCurrentDirectory) {
  t.drive.Write("work/util/QUELT.CFG", "");
  SetPath("util");
  ASSERT_EQ(dos::ErrorNumber(t.dos->current_dir.Change("C:\\WORK")), 0);
  LocateConfig(t.p());
  EXPECT_EQ(t.p().ConfigPath, "C:\\WORK\\UTIL\\QUELT.CFG");
}

TEST_F(ConfigFileTest, AFullPathLongerThan79CharactersIsReadAsFound) {
  // Deep host directories give DOS paths that DOS itself never had; the
  // name is used whole rather than cut into the name of another file.
  const std::string deep = "archives/by-year/2024/uploads/incoming/checked/ready/for/the/board/sysop";
  // The full DOS name comes to 85 characters, 75 for the directory and 10 for "\QUELT.CFG".
  t.drive.Write(deep + "/QUELT.CFG", "C:\\UTIL\r\n");
  ASSERT_EQ(dos::ErrorNumber(t.dos->current_dir.Change(
                "C:\\ARCHIVES\\BY-YEAR\\2024\\UPLOADS\\INCOMING\\CHECKED\\READY\\FOR\\THE\\BOARD\\SYSOP")),
            0);
  LocateConfig(t.p());
  const std::string expected =
      "C:\\ARCHIVES\\BY-YEAR\\2024\\UPLOADS\\INCOMING\\CHECKED\\READY\\FOR\\THE\\BOARD\\SYSOP\\QUELT.CFG";
  // Guards the test itself: if the directories were ever shortened, it would no longer reach past
  // the 79 characters it is about.
  ASSERT_GT(expected.size(), 79u);
  EXPECT_EQ(t.p().ConfigPath, expected);
  LoadSettings(t.p());
  EXPECT_EQ(t.p().Settings.ProgramPath, "C:\\UTIL");
}

TEST_F(ConfigFileTest, AFileDeeperThan255CharactersIsFoundAndReadWhole) {
  std::string deep, dos = "C:";
  // Each round adds 9 characters to the 2 of "C:". After 27 rounds there are 245, and 245 + 10
  // still fits, so a 28th makes 254. The directory alone is thus within 255, while the full name
  // has 264.
  while (dos.size() + 10 <= 255) {  // "\QUELT.CFG" must no longer fit in 255
    deep += "DIRNAME1/";
    dos += "\\DIRNAME1";
  }
  t.drive.Write(deep + "QUELT.CFG", "C:\\DEEP\r\n");
  // A second file that the search would come to if the overlong name were taken as not found. Its
  // different first line tells which of the two was read.
  t.drive.Write("util/QUELT.CFG", "C:\\UTIL\r\n");
  SetPath(Host("util"));
  ASSERT_EQ(dos::ErrorNumber(t.dos->current_dir.Change(dos)), 0);
  EnsureConfig(t.p());
  EXPECT_EQ(t.p().ConfigPath, dos + "\\QUELT.CFG");
  EXPECT_GT(t.p().ConfigPath.size(), 255u);
  LoadSettings(t.p());
  EXPECT_EQ(t.p().Settings.ProgramPath, "C:\\DEEP");
}

// A link that names nothing can't be opened: it is passed over like a
// missing file, and the search goes on along PATH.
TEST_F(ConfigFileTest, ADanglingLinkNamedQueltCfgIsPassedOver) {
  t.drive.Write("util/QUELT.CFG", "C:\\UTIL\r\nC:\\PKZIP\r\n");
  fs::create_directories(t.drive.path() / "work");
  // Neither the directory "gone" nor a file in it exists, so the link has an entry in work but
  // can't be opened.
  fs::create_symlink(t.drive.path() / "gone" / "QUELT.CFG", t.drive.path() / "work" / "QUELT.CFG");
  SetPath(Host("util"));
  ASSERT_EQ(dos::ErrorNumber(t.dos->current_dir.Change("C:\\WORK")), 0);
  EnsureConfig(t.p());
  EXPECT_EQ(t.p().ConfigPath, "C:\\UTIL\\QUELT.CFG");
  LoadSettings(t.p());
  // The second line is in util's file alone, so this value shows that the file named by ConfigPath
  // was read.
  EXPECT_EQ(t.p().Settings.ArchiverPath, "C:\\PKZIP");
}

// A NUL read from the file stays in the setting; the name made of it is
// invalid (path not found), never the shorter name before the NUL.
TEST_F(ConfigFileTest, ANulInProgramPathMakesTheSaveNameInvalid) {
  using namespace std::string_literals;
  fs::create_directories(t.drive.path() / "util");
  // The s suffix makes a std::string of the full length. A plain literal would end at the NUL, and
  // the file would hold just "C:\UTIL".
  t.drive.Write("QUELT.CFG", "C:\\UTIL\0\\X\r\nC:\\UTIL\r\nN\r\nN\r\n"s);
  // Stands where a name cut at the NUL would lead. Were the name shortened to C:\UTIL, the save
  // would overwrite this text.
  t.drive.Write("util/QUELT.CFG", "kept\r\n");
  LocateConfig(t.p());
  LoadSettings(t.p());
  EXPECT_EQ(t.p().Settings.ProgramPath, "C:\\UTIL\0\\X"s);
  ProgramEnd end = EndOf([&] { SaveSettings(t.p()); });
  EXPECT_EQ(end.exit_code, 3);
  EXPECT_EQ(t.drive.Read("util/QUELT.CFG"), "kept\r\n");
  EXPECT_EQ(Entries("util"), (std::set<std::string>{"QUELT.CFG"}));
}

TEST_F(ConfigFileTest, NothingFoundEmptiesConfigPath) {
  // A name left from before must not survive a search that finds nothing.
  t.p().ConfigPath = "C:\\OLD\\QUELT.CFG";
  LocateConfig(t.p());  // no PATH at all and no file here
  EXPECT_TRUE(t.p().ConfigPath.empty());
}

TEST_F(ConfigFileTest, EnsureConfigSetsConfigPathOrRunsTheScreenAndKeepsTheFormsSettings) {
  t.drive.Write("QUELT.CFG", "C:\\UTIL\r\n");
  EnsureConfig(t.p());
  EXPECT_EQ(t.p().ConfigPath, "C:\\QUELT.CFG");
  // Gone: the screen runs; whatever it leaves in Settings is not replaced by
  // a read of the standard input.
  fs::remove(t.drive.path() / "QUELT.CFG");
  // These values differ from the line in the removed file, so the checks below can tell what the
  // form kept from what was read earlier.
  SetSettings("C:\\FORM", "C:\\ZIP", "N", "Y");
  // Pushed before the call because the screen takes its keys from the script. With no key there,
  // the form would wait and the script run out.
  t.console.PushKey(keys::kEsc);  // leaves the configuration screen
  EnsureConfig(t.p());
  EXPECT_TRUE(t.p().ConfigPath.empty());
  // ConfigPath is empty here, and LoadSettings must then leave all four settings as they are.
  LoadSettings(t.p());
  EXPECT_EQ(t.p().Settings.ProgramPath, "C:\\FORM");
  EXPECT_EQ(t.p().Settings.ArchiverPath, "C:\\ZIP");
  EXPECT_EQ(t.p().Settings.AuthenticityVerification, "N");
  EXPECT_EQ(t.p().Settings.DefaultZipComment, "Y");
}

struct LoadCase {
  const char* what;
  std::string bytes;
  std::string program, archiver, av, comment;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }
};

// ConfigFileTest is already a Test, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base.
class LoadSettingsTable : public ConfigFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadSettingsTable, ReadsTheFourLines) {
  const auto& c = GetParam();
  t.drive.Write("util/QUELT.CFG", c.bytes);
  // Filled beforehand so that a line absent from the file must empty its setting; an "old" left
  // standing fails the case.
  SetSettings("old", "old", "old", "old");
  t.p().ConfigPath = "C:\\UTIL\\QUELT.CFG";
  LoadSettings(t.p());
  EXPECT_EQ(t.p().Settings.ProgramPath, c.program) << c.what;
  EXPECT_EQ(t.p().Settings.ArchiverPath, c.archiver) << c.what;
  EXPECT_EQ(t.p().Settings.AuthenticityVerification, c.av) << c.what;
  EXPECT_EQ(t.p().Settings.DefaultZipComment, c.comment) << c.what;
}

const std::string k30 = "C:\\A123456789012345678901234567";                  // 30 characters
const std::string k43 = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EXYZ";  // 43 characters
const std::string k300 = "C:\\" + std::string(297, 'P');
// 21 characters with four LFs, then 80 more: 101 in all. As LF alone ends no line, the whole of it
// becomes ProgramPath and the other three settings stay empty.
const std::string kLfOnly = "C:\\UTIL\nC:\\PKZIP\nY\nN\n" + std::string(80, 'x');

// CR ends a line and an LF after it is dropped, while Ctrl-Z ends the text even within a line:
// "C:\PK" is kept and nothing after it is read. The two directories have no length limit here, but
// the Y/N entries are cut to 20 characters. Tests are named by index because the descriptions
// contain characters a test name can't have.
INSTANTIATE_TEST_SUITE_P(
    Formats, LoadSettingsTable,
    ::testing::Values(
        LoadCase{"four CR LF lines", "C:\\UTIL\r\nC:\\PKZIP\r\nY\r\nN\r\n", "C:\\UTIL", "C:\\PKZIP", "Y", "N"},
        LoadCase{"two lines", "C:\\UTIL\r\nC:\\PKZIP\r\n", "C:\\UTIL", "C:\\PKZIP", "", ""},
        LoadCase{"no line end at the end", "C:\\UTIL\r\nC:\\PKZIP\r\nY\r\nN", "C:\\UTIL", "C:\\PKZIP", "Y", "N"},
        LoadCase{"lines after the fourth ignored", "a\r\nb\r\nc\r\nd\r\ne\r\n", "a", "b", "c", "d"},
        LoadCase{"30 characters: a directory keeps them, a Y/N entry 20", k30 + "\r\nC:\\B\r\n" + k30 + "\r\n" + k30,
                 k30, "C:\\B", k30.substr(0, 20), k30.substr(0, 20)},
        LoadCase{"LF-only lines are one line, kept whole", kLfOnly, kLfOnly, "", "", ""},
        LoadCase{"43 and 300 characters: the directories keep them all", k43 + "\r\n" + k300 + "\r\nY\r\nN\r\n", k43,
                 k300, "Y", "N"},
        LoadCase{"Ctrl-Z ends the text", "C:\\UTIL\r\nC:\\PK\x1aZIP\r\nY\r\n", "C:\\UTIL", "C:\\PK", "", ""},
        LoadCase{"an empty file", "", "", "", "", ""},
        LoadCase{"CR alone ends lines", "C:\\UTIL\rC:\\PKZIP\rY\rN\r", "C:\\UTIL", "C:\\PKZIP", "Y", "N"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(ConfigFileTest, SaveWritesTheFourLinesAtProgramPathAndKeepsConfigPath) {
  fs::create_directories(t.drive.path() / "util");
  SetSettings("C:\\UTIL", "C:\\PKZIP", "Y", "N");
  // Names another place on purpose: the file to write is found from ProgramPath, and saving must
  // neither use nor change ConfigPath.
  t.p().ConfigPath = "C:\\ELSEWHERE\\QUELT.CFG";
  SaveSettings(t.p());
  EXPECT_EQ(t.drive.Read("util/QUELT.CFG"), "C:\\UTIL\r\nC:\\PKZIP\r\nY\r\nN\r\n");
  EXPECT_EQ(t.p().ConfigPath, "C:\\ELSEWHERE\\QUELT.CFG");
  EXPECT_EQ(Entries("util"), (std::set<std::string>{"QUELT.CFG"}));
  // Read back, it gives the same settings.
  SetSettings("", "", "", "");
  // SaveSettings doesn't point ConfigPath at the file it wrote, so the test has to do so before
  // reading back.
  t.p().ConfigPath = "C:\\UTIL\\QUELT.CFG";
  LoadSettings(t.p());
  EXPECT_EQ(t.p().Settings.ArchiverPath, "C:\\PKZIP");
}

TEST_F(ConfigFileTest, SaveWithEmptyEntriesAndAnEmptyProgramPathWritesToTheRoot) {
  ASSERT_EQ(dos::ErrorNumber(t.dos->current_dir.Change("\\")), 0);
  fs::create_directories(t.drive.path() / "work");
  // The current directory is made different from the root, since otherwise the test couldn't tell
  // which of them an empty ProgramPath stands for.
  ASSERT_EQ(dos::ErrorNumber(t.dos->current_dir.Change("C:\\WORK")), 0);
  SaveSettings(t.p());
  // Empty settings are still written as lines, so the file keeps its four-line form.
  EXPECT_EQ(t.drive.Read("QUELT.CFG"), "\r\n\r\n\r\n\r\n");
}

TEST_F(ConfigFileTest, SaveIntoADirectoryThatDoesNotExistEndsWithError3) {
  SetSettings("C:\\NOSUCH", "C:\\PKZIP", "Y", "N");
  ProgramEnd end = EndOf([&] { SaveSettings(t.p()); });
  EXPECT_EQ(end.exit_code, 3);
  // The report gives the error number in three digits, and the same number is the exit code. The
  // explanation adds the DOS name and what was being done.
  EXPECT_EQ(end.report, "Runtime error 003 at 12A4:0152.\r\n");
  EXPECT_EQ(end.explanation, "C:\\NOSUCH\\QUELT.CFG: no such directory (creating it)");
  // Saving doesn't create the missing directory.
  EXPECT_FALSE(fs::exists(t.drive.path() / "NOSUCH"));
}

// One injected failure: the operation it hits, the error number it gives, and which call of that
// operation fails, 1 being the first and 3 the third.
struct SaveFault {
  dos::FileOp op;
  int error;
  int countdown;
  const char* report;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const SaveFault& c, std::ostream* os) {
    *os << "operation " << static_cast<int>(c.op) << ", error " << c.error << ", after " << c.countdown << ": "
        << c.report;
  }
};

class FailedSaveSettings : public ConfigFileTest, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(FailedSaveSettings, EndsTheProgramAndLeavesTheOldFile) {
  // Differs from the new settings in the second and third lines, so text from the failed save
  // would show in the comparison.
  const std::string old = "C:\\UTIL\r\nC:\\OLD\r\nN\r\nN\r\n";
  t.drive.Write("util/QUELT.CFG", old);
  SetSettings("C:\\UTIL", "C:\\PKZIP", "Y", "N");
  t.faults.Inject(GetParam().op, GetParam().error, GetParam().countdown);
  ProgramEnd end = EndOf([&] { SaveSettings(t.p()); });
  EXPECT_EQ(end.exit_code, GetParam().error);
  EXPECT_EQ(end.report, GetParam().report);
  // Must hold even when the close fails, after all lines are written. The new text may therefore
  // not take the place of the old file before the close has succeeded.
  EXPECT_EQ(t.drive.Read("util/QUELT.CFG"), old);
  // Nothing half written may stay behind in the directory either.
  EXPECT_EQ(Entries("util"), (std::set<std::string>{"QUELT.CFG"}));
}

// The address in the report tells which step failed: 0152 for creating, 0189 for the first write,
// 01D7 for the third, 021D for closing. It stays the same when the step fails with another number,
// as with 150 and 5.
INSTANTIATE_TEST_SUITE_P(
    Seam, FailedSaveSettings,
    ::testing::Values(SaveFault{dos::FileOp::Create, 150, 1, "Runtime error 150 at 12A4:0152.\r\n"},
                      SaveFault{dos::FileOp::Create, 5, 1, "Runtime error 005 at 12A4:0152.\r\n"},
                      SaveFault{dos::FileOp::Write, 101, 1, "Runtime error 101 at 12A4:0189.\r\n"},
                      SaveFault{dos::FileOp::Write, 101, 3, "Runtime error 101 at 12A4:01D7.\r\n"},
                      SaveFault{dos::FileOp::Close, 101, 1, "Runtime error 101 at 12A4:021D.\r\n"},
                      SaveFault{dos::FileOp::Close, 152, 1, "Runtime error 152 at 12A4:021D.\r\n"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(ConfigFileTest, AReadOnlyConfigFileIsRefusedWith5AndKept) {
  auto p = t.drive.Write("util/QUELT.CFG", "old\r\n");
  // Takes the write permission from owner, group and others alike. The directory itself stays
  // writable, so the refusal has to come from the file's own permissions.
  fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  SetSettings("C:\\UTIL", "C:\\PKZIP", "Y", "N");
  ProgramEnd end = EndOf([&] { SaveSettings(t.p()); });
  // 5 is the DOS number for access denied.
  EXPECT_EQ(end.exit_code, 5);
  EXPECT_EQ(t.drive.Read("util/QUELT.CFG"), "old\r\n");
}

TEST_F(ConfigFileTest, FailedReadsEndTheProgramWithTheirNumber) {
  t.drive.Write("QUELT.CFG", "a\r\nb\r\nc\r\nd\r\n");
  struct Case {
    dos::FileOp op;
    int countdown;
    const char* report;
  };
  // The fourth read is the one for the last setting, and its address differs from that of the
  // first. 162 is used throughout to show that a failure's number reaches the exit code and report
  // unchanged.
  const Case cases[] = {{dos::FileOp::Open, 1, "Runtime error 162 at 12A4:0041.\r\n"},
                        {dos::FileOp::Read, 1, "Runtime error 162 at 12A4:0077.\r\n"},
                        {dos::FileOp::Read, 4, "Runtime error 162 at 12A4:00CB.\r\n"},
                        {dos::FileOp::Close, 1, "Runtime error 162 at 12A4:00E6.\r\n"}};
  for (const auto& c : cases) {
    // Removes what the case before injected, so that each run meets its own fault alone.
    t.faults.Clear();
    t.p().ConfigPath = "C:\\QUELT.CFG";
    t.faults.Inject(c.op, 162, c.countdown);
    ProgramEnd end = EndOf([&] { LoadSettings(t.p()); });
    EXPECT_EQ(end.exit_code, 162);
    EXPECT_EQ(end.report, c.report);
  }
  // A ConfigPath naming a file that is gone: 2.
  t.faults.Clear();
  t.p().ConfigPath = "C:\\GONE.CFG";
  // No fault is injected here: the file really is missing. The address is the same as for the
  // failed open above, with the number for file not found.
  EXPECT_EQ(EndOf([&] { LoadSettings(t.p()); }).report, "Runtime error 002 at 12A4:0041.\r\n");
}

}  // namespace
}  // namespace quelt::config
