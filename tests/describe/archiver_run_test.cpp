// The archiver run: the command it builds, and the run itself with a
// recording stand-in at the archiver's path on the headless console.
#include "describe/archiver_run.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "config/config_file.h"
#include "describe/description_file.h"
#include "platform/dos/archive_identity_text.h"
#include "pkzip/zip_fixture.h"
#include "platform/console/headless_console.h"
#include "platform/base/message_break.h"
#include "support/test_program.h"
#include "toolkit/screen_writer.h"

namespace quelt::describe {
namespace {

using testing::TestProgram;

// One row of the command table. The first two fields go in, as the settings hold them, and the
// last two are what must come out: program from ArchiverProgram, and parameters from
// ArchiverParameters with an archive path fixed in the test.
struct CommandCase {
  std::string archiver_path;
  std::string verification;
  std::string program;
  std::string parameters;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << "path \"" << c.archiver_path << "\", verification \"" << c.verification << "\"";
  }
};

// Adds nothing to the base; it exists so that the table of cases further down can be instantiated
// under a name of its own.
class ArchiverCommandTest : public ::testing::TestWithParam<CommandCase> {};

// The verification setting never reaches ArchiverParameters itself. VerificationSwitch turns it
// into ready-made text first, so a change in what counts as "yes" shows up here as a wrong
// parameter line.
TEST_P(ArchiverCommandTest, BuildsProgramAndParameters) {
  const CommandCase& c = GetParam();
  EXPECT_EQ(ArchiverProgram(c.archiver_path), c.program);
  EXPECT_EQ(ArchiverParameters(VerificationSwitch(c.verification), "C:\\FILES\\TEST.ZIP"), c.parameters);
}

// The switch text brings its own trailing blank: "-a " + "-! " + path + " FILE_ID.DIZ". With the
// switch left out, a single blank therefore stays between "-a" and the path, as in the second
// constant.
const std::string kWithSwitch = "-a -! C:\\FILES\\TEST.ZIP FILE_ID.DIZ";
const std::string kWithout = "-a C:\\FILES\\TEST.ZIP FILE_ID.DIZ";

// The switch appears for exactly "Y" or "y"; "Yes", " Y" and the empty setting leave it out. The
// path is joined with one backslash and is not tidied, so "C:\UTIL\" gives "C:\UTIL\\PKZIP.EXE"
// and an empty path gives "\PKZIP.EXE".
INSTANTIATE_TEST_SUITE_P(Cases, ArchiverCommandTest,
                         ::testing::Values(CommandCase{"C:\\UTIL", "Y", "C:\\UTIL\\PKZIP.EXE", kWithSwitch},
                                           CommandCase{"C:\\UTIL", "y", "C:\\UTIL\\PKZIP.EXE", kWithSwitch},
                                           CommandCase{"C:\\UTIL", "N", "C:\\UTIL\\PKZIP.EXE", kWithout},
                                           CommandCase{"C:\\UTIL", "n", "C:\\UTIL\\PKZIP.EXE", kWithout},
                                           CommandCase{"C:\\UTIL", "Yes", "C:\\UTIL\\PKZIP.EXE", kWithout},
                                           CommandCase{"C:\\UTIL", " Y", "C:\\UTIL\\PKZIP.EXE", kWithout},
                                           CommandCase{"C:\\UTIL", "", "C:\\UTIL\\PKZIP.EXE", kWithout},
                                           CommandCase{"", "N", "\\PKZIP.EXE", kWithout},
                                           CommandCase{"C:\\UTIL\\", "N", "C:\\UTIL\\\\PKZIP.EXE", kWithout},
                                           CommandCase{"C:\\", "N", "C:\\\\PKZIP.EXE", kWithout}));

TEST(ArchiverParametersTest, PassesALongArchivePathWhole) {
  // The path is 3 + 200 + 1 + 40 + 9 = 253 characters, which still fits a 255-character string by
  // itself. With "-a ", "-! " and " FILE_ID.DIZ" round it the line grows to 271.
  std::string archive = "C:\\" + std::string(200, 'D') + "\\" + std::string(40, 'E') + "\\TEST.ZIP";
  std::string parameters = ArchiverParameters("-! ", archive);
  EXPECT_EQ(parameters, "-a -! " + archive + " FILE_ID.DIZ");
  // Guards the test's own setup: if the names above were shortened, the comparison would still
  // pass without crossing the 255 limit.
  EXPECT_GT(parameters.size(), 255u);
}

// A way for the child to end, with the line it must give. No value in line means success, for
// which there is nothing to say; that is different from an empty line.
struct FailureCase {
  dos::ChildResult result;
  std::optional<std::string> line;
};

TEST(ArchiverFailureLineTest, NamesTheProgramAndTheReasonOrExitCode) {
  using How = dos::ChildResult::How;
  const std::string p = "C:\\UTIL\\PKZIP.EXE";
  // The number is read according to how the child ended: an exit code for Exited, a signal number
  // for Signalled. For NotStarted the line takes its reason from the text instead, and the number
  // does not appear.
  std::vector<FailureCase> cases{
      {{How::Exited, 0, ""}, std::nullopt},
      {{How::Exited, 3, ""}, "The archiver C:\\UTIL\\PKZIP.EXE ended with exit code 3. Press any key."},
      {{How::Signalled, 9, ""}, "The archiver C:\\UTIL\\PKZIP.EXE was ended by signal 9. Press any key."},
      {{How::NotStarted, 0, "file not found"},
       "The archiver C:\\UTIL\\PKZIP.EXE could not be started: file not found. Press any key."},
  };
  // The line is compared unbroken here. Breaking it to the screen's width happens later in the
  // run, which is why the failure cases further down expect a newline inside the same sentences.
  for (const FailureCase& c : cases) EXPECT_EQ(ArchiverFailureLine(p, c.result), c.line);
}

// A stand-in at C:\UTIL\PKZIP.EXE that writes its arguments and its
// directory to C:\ARGS.TXT, one a line, then ends as `ending` says.
class RunArchiverTest : public ::testing::Test {
 protected:
  // Leaves the program as it stands after a successful choice, so that RunArchiver can be called
  // at once. Tests change single settings afterwards; the order of file, path and identity
  // matters.
  void SetUp() override {
    t.p().Settings.ArchiverPath = "C:\\UTIL";
    t.p().Settings.AuthenticityVerification = "Y";
    t.p().Settings.DefaultZipComment = "N";
    // Chosen as the chooser chooses: an existing archive, with the file it is.
    t.drive.Write("FILES/TEST.ZIP", "PK");
    t.p().ChosenArchive = "C:\\FILES\\TEST.ZIP";
    // The file must exist before this line, since the identity is that of the file the name leads
    // to now. Without an identity, RunArchiver would report that no archive was chosen.
    t.p().ChosenArchiveFile = t.p().dos.IdentifyFile(t.p().ChosenArchive);
    // Fills the screen with a visible pattern and puts the cursor away from the corner. Otherwise
    // a run that cleared nothing could not be told from one that did.
    toolkit::Fill(t.console.video(), 178, 7);
    t.console.SetCursor(40, 12);
  }
  // Writes the arguments before running the ending, so ARGS.TXT exists even when the script then
  // fails or kills itself. The quoted "$@" keeps an argument with blanks on one line. A mode
  // without execute bits, such as 0644, gives an archiver that is found but cannot be started.
  void InstallArchiver(const std::string& ending = "exit 0", mode_t mode = 0755,
                       const std::string& name = "UTIL/PKZIP.EXE") {
    auto script = t.drive.Write(name, "#!/bin/sh\nprintf '%s\\n' \"$@\" \"$(pwd)\" > " +
                                          (t.drive.path() / "ARGS.TXT").string() + "\n" + ending + "\n");
    ::chmod(script.c_str(), mode);
  }
  std::string Args() { return t.drive.Read("ARGS.TXT"); }
  // One argument a line, then the directory. The last line demands that the archiver runs in the
  // root of the test drive, where the bare name FILE_ID.DIZ is looked up.
  std::string ExpectedArgs(bool with_switch = true) {
    return std::string("-a\n") + (with_switch ? "-!\n" : "") + "C:\\FILES\\TEST.ZIP\nFILE_ID.DIZ\n" +
           t.drive.path().string() + "\n";
  }
  void ExpectClearedScreen() {
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) ASSERT_EQ(t.cell(c, r), (console::Cell{' ', 7})) << c << "," << r;
    EXPECT_EQ(t.console.cursor().col, 1);
    EXPECT_EQ(t.console.cursor().row, 1);
  }
  TestProgram t;
};

TEST_F(RunArchiverTest, ArchiveQuitLeavesTheScreenAndRunsNothing) {
  InstallArchiver();
  // The archiver is installed and the archive is valid, so this flag alone is what stops the run.
  t.p().ArchiveQuit = true;
  RunArchiver(t.p());
  // The pattern from SetUp is still there and the cursor has not moved: the flag is looked at
  // before the screen is cleared or the terminal handed back.
  EXPECT_EQ(t.cell(1, 1), (console::Cell{178, 7}));
  EXPECT_EQ(t.console.cursor().col, 40);
  EXPECT_EQ(t.console.suspend_count(), 0);
  EXPECT_FALSE(std::filesystem::exists(t.drive.path() / "ARGS.TXT"));
}

TEST_F(RunArchiverTest, ASuccessfulRunClearsHandsBackRunsTheArchiverAndReturnsAtOnce) {
  // The arguments must be the same for both values, since DefaultZipComment has no part in the
  // command.
  for (std::string comment : {"N", "Y"}) {
    t.p().Settings.DefaultZipComment = comment;
    InstallArchiver();
    RunArchiver(t.p());
    EXPECT_EQ(Args(), ExpectedArgs()) << "DefaultZipComment " << comment;
    ExpectClearedScreen();
    EXPECT_FALSE(t.console.suspended());
    // No key is scripted in this test. A successful run must come back without a message and
    // without waiting.
    EXPECT_TRUE(t.console.lines_shown().empty());
  }
  // One hand-back for each of the two runs; a second one within a run would make the count higher.
  EXPECT_EQ(t.console.suspend_count(), 2);
}

TEST_F(RunArchiverTest, TheArchiverIsToldWhichFilesWereCheckedAndSaved) {
  // This ending prints two environment variables, one a line, which is how the run passes the
  // identities on without touching the command line.
  InstallArchiver("printf '%s\\n' \"$QUELT_ARCHIVE_IDENTITY\" \"$QUELT_DESCRIPTION_IDENTITY\" > " +
                  (t.drive.path() / "IDENTITIES.TXT").string());
  // Must come before the run: the save is what fixes the identity the archiver is given for the
  // description.
  SaveDescriptionFile(t.p());
  // An uploader's file takes the name after the save: the archiver is told
  // of the file saved, not of what the name holds now.
  auto saved = t.p().dos.IdentifyFile("FILE_ID.DIZ");
  ASSERT_TRUE(saved.has_value());
  t.drive.Write("upload.txt", "an uploader's\r\n");
  // Renaming puts a different file under the name, while writing into FILE_ID.DIZ could have kept
  // the same file and its identity. The saved identity was read before this step and is now out of
  // date for the name, which is the point.
  std::filesystem::rename(t.drive.path() / "upload.txt", t.drive.path() / "FILE_ID.DIZ");
  RunArchiver(t.p());
  EXPECT_EQ(t.drive.Read("IDENTITIES.TXT"),
            dos::ArchiveIdentityText(*t.p().ChosenArchiveFile) + "\n" + dos::ArchiveIdentityText(*saved) + "\n");
}

TEST_F(RunArchiverTest, AnAliasThatCameToNameAnotherArchiveRunsNothing) {
  InstallArchiver();
  t.drive.Write("FILES/My Archive 2024.zip", "chosen");
  // With the 2024 file alone in the directory, MYARCH~1.ZIP leads to it. Once the 2023 file is
  // there, the same alias leads to that one, because the numbers follow the sorted names. The text
  // of the path never changes, so comparing names would notice nothing.
  t.p().ChosenArchive = "C:\\FILES\\MYARCH~1.ZIP";
  t.p().ChosenArchiveFile = t.p().dos.IdentifyFile(t.p().ChosenArchive);
  ASSERT_TRUE(t.p().ChosenArchiveFile);
  // An upload that sorts first takes the alias over while the user types.
  t.drive.Write("FILES/My Archive 2023.zip", "another");
  // Answers the "Press any key" at the end of the message.
  t.console.PushKey('x');
  RunArchiver(t.p());
  EXPECT_FALSE(std::filesystem::exists(t.drive.path() / "ARGS.TXT"));
  ASSERT_EQ(t.console.lines_shown().size(), 1u);
  // The first row is 78 characters long; " added." would bring it to 85, past the 80 columns of
  // the screen, so the break falls before that word.
  EXPECT_EQ(t.console.lines_shown()[0].text,
            "C:\\FILES\\MYARCH~1.ZIP no longer names the archive that was chosen; nothing was\n"
            "added. Press any key.");
  EXPECT_FALSE(t.console.suspended());
}

TEST(CompareChosenArchiveTest, OnlyTheSameFileThenAndNowIsUnchanged) {
  // An identity is a device and an inode together. The second value shares its inode with the
  // first but not its device, so a comparison of inodes alone would wrongly take them for one
  // file.
  const dos::FileIdentity a{1, 10}, same_inode_other_device{2, 10}, b{1, 11};
  struct Case {
    std::optional<dos::FileIdentity> chosen, now;
    ChosenArchiveState state;
  };
  // A missing chosen identity decides the result first, whatever the name leads to now. After
  // that, a missing present identity means Gone, and two present ones are compared.
  for (const Case& c : std::vector<Case>{{a, a, ChosenArchiveState::Unchanged},
                                         {a, b, ChosenArchiveState::AnotherFile},
                                         {a, same_inode_other_device, ChosenArchiveState::AnotherFile},
                                         {a, std::nullopt, ChosenArchiveState::Gone},
                                         {std::nullopt, a, ChosenArchiveState::NoneChosen},
                                         {std::nullopt, std::nullopt, ChosenArchiveState::NoneChosen}})
    EXPECT_EQ(CompareChosenArchive(c.chosen, c.now), c.state);
}

// On the drive: the archive removed, replaced, or never a file; each time
// one line says so, the key is waited for, and the archiver never runs, so
// no archive is made.
struct ChangedArchive {
  std::string what;
  // A plain function pointer is enough because the lambdas in the table capture nothing. It is
  // called after the identity has been taken, to play what happens between the choice and the run.
  void (*change)(TestProgram&);
  // Held unbroken; the test breaks it with the same function the message goes through, so the
  // cases need not know where the rows end.
  std::string line;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const ChangedArchive& c, std::ostream* os) { *os << c.what; }
};

class RunArchiverChangedTest : public ::testing::TestWithParam<ChangedArchive> {};

TEST_P(RunArchiverChangedTest, SaysSoInOneLineAndMakesNoArchive) {
  TestProgram t;
  t.p().Settings.ArchiverPath = "C:\\UTIL";
  // The script's one effect is the file RAN, so its absence afterwards shows that the archiver was
  // not started.
  auto script = t.drive.Write("UTIL/PKZIP.EXE", "#!/bin/sh\ntouch " + (t.drive.path() / "RAN").string() + "\n");
  ::chmod(script.c_str(), 0755);
  t.drive.Write("FILES/TEST.ZIP", "chosen");
  t.p().ChosenArchive = "C:\\FILES\\TEST.ZIP";
  t.p().ChosenArchiveFile = t.p().dos.IdentifyFile(t.p().ChosenArchive);
  ASSERT_TRUE(t.p().ChosenArchiveFile);
  // Has to stand between identifying the archive and running. Done earlier, the changed file would
  // itself count as the chosen one.
  GetParam().change(t);
  t.console.PushKey('x');
  RunArchiver(t.p());
  EXPECT_FALSE(std::filesystem::exists(t.drive.path() / "RAN"));
  ASSERT_EQ(t.console.lines_shown().size(), 1u);
  EXPECT_EQ(t.console.lines_shown()[0].text, text::BreakBetweenWords(GetParam().line));
  // The terminal is handed back before the archive is checked against the choice, so even a
  // refused run shows its message there and must take the terminal back afterwards.
  EXPECT_TRUE(t.console.lines_shown()[0].while_suspended);
  EXPECT_EQ(t.console.pending(), 0u) << "the key was not waited for";
  EXPECT_FALSE(t.console.suspended());
  // Only for the removed archive can the name still be free. An archiver given that name could
  // have made a new archive there.
  if (GetParam().what == "removed") {
    EXPECT_FALSE(std::filesystem::exists(t.drive.path() / "FILES/TEST.ZIP"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunArchiverChangedTest,
    ::testing::Values(
        ChangedArchive{"removed", [](TestProgram& t) { std::filesystem::remove(t.drive.path() / "FILES/TEST.ZIP"); },
                       "The chosen archive C:\\FILES\\TEST.ZIP no longer exists; nothing was added. Press any key."},
        ChangedArchive{
            "replaced",
            [](TestProgram& t) {
              // Written under another name and then renamed over the archive, so that TEST.ZIP
              // leads to a different file and not to the old one with new contents.
              t.drive.Write("FILES/OTHER.ZIP", "another");
              std::filesystem::rename(t.drive.path() / "FILES/OTHER.ZIP", t.drive.path() / "FILES/TEST.ZIP");
            },
            "C:\\FILES\\TEST.ZIP no longer names the archive that was chosen; nothing was added. Press any key."},
        ChangedArchive{"none chosen", [](TestProgram& t) { t.p().ChosenArchiveFile.reset(); },
                       "C:\\FILES\\TEST.ZIP named no archive when it was chosen; nothing was added. Press any key."}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores, so "none chosen" becomes
      // "none_chosen".
      std::string n = info.param.what;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

// An ArchiverPath of 43 characters whose first 40 name another directory
// with an archiver of its own: read from QUELT.CFG, the whole path is run,
// never the one at the cut.
TEST_F(RunArchiverTest, ALongArchiverPathFromTheFileRunsItsOwnArchiverNeverTheOneAtFortyCharacters) {
  const std::string decoy = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\E";
  const std::string real = decoy + "XYZ";
  // 3 for the drive, four names of 8 with a backslash after each, and the E: 3 + 36 + 1 = 40. A
  // path cut at that length would be exactly the decoy directory.
  ASSERT_EQ(decoy.size(), 40u);
  ASSERT_EQ(real.size(), 43u);
  // Both archivers work and leave different marks. A run of the wrong one therefore shows as
  // DECOY, not as a failure to start.
  for (const auto& [dir, mark] : {std::pair{"AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/E", "DECOY"},
                                  std::pair{"AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD/EXYZ", "REAL"}}) {
    auto script =
        t.drive.Write(std::string(dir) + "/PKZIP.EXE", "#!/bin/sh\ntouch " + (t.drive.path() / mark).string() + "\n");
    ::chmod(script.c_str(), 0755);
  }
  t.drive.Write("QUELT.CFG", "C:\\\r\n" + real + "\r\nN\r\nN\r\n");
  t.p().ConfigPath = "C:\\QUELT.CFG";
  // Replaces the C:\UTIL that SetUp put in the settings with the second line of the file, so the
  // long path goes through the real reader.
  config::LoadSettings(t.p());
  RunArchiver(t.p());
  EXPECT_TRUE(std::filesystem::exists(t.drive.path() / "REAL"));
  EXPECT_FALSE(std::filesystem::exists(t.drive.path() / "DECOY"));
  EXPECT_TRUE(t.console.lines_shown().empty());
}

TEST_F(RunArchiverTest, AnArchiveDeeperThan255CharactersIsPassedWhole) {
  InstallArchiver();
  std::string host = "FILES", dos = "C:\\FILES";
  // Starts at 8 characters and adds 9 at a time: after 27 rounds the directory has 251, and one
  // more would make 260. The directory thus stays within 255, while "\DEEP.ZIP" takes the full
  // path to 260.
  while (dos.size() + 9 <= 255) {
    host += "/DIRNAME1";
    dos += "\\DIRNAME1";
  }
  t.drive.Write(host + "/DEEP.ZIP", "PK");
  t.p().ChosenArchive = dos + "\\DEEP.ZIP";
  t.p().ChosenArchiveFile = t.p().dos.IdentifyFile(t.p().ChosenArchive);
  ASSERT_TRUE(t.p().ChosenArchiveFile);
  RunArchiver(t.p());
  EXPECT_EQ(Args(), "-a\n-!\n" + dos + "\\DEEP.ZIP\nFILE_ID.DIZ\n" + t.drive.path().string() + "\n");
  EXPECT_TRUE(t.console.lines_shown().empty());
}

TEST_F(RunArchiverTest, WithoutVerificationTheSwitchIsLeftOut) {
  // Not the single letter Y, so it counts as off although it reads like a yes.
  t.p().Settings.AuthenticityVerification = "Yes";
  InstallArchiver();
  RunArchiver(t.p());
  EXPECT_EQ(Args(), ExpectedArgs(false));
}

TEST_F(RunArchiverTest, ATrailingBackslashIsPassedAsItIsAndStillFindsTheArchiver) {
  // The DOS layer reads the doubled backslash as one, as DOS does.
  t.p().Settings.ArchiverPath = "C:\\UTIL\\";
  InstallArchiver();
  RunArchiver(t.p());
  EXPECT_EQ(Args(), ExpectedArgs());
  EXPECT_TRUE(t.console.lines_shown().empty());
}

// The whole run on the host's own drive, with the stand-in archiver found
// as PKZIP.EXE although its host file has no extension.
TEST(RunArchiverWithStandInTest, AddsTheDescriptionToTheChosenArchive) {
  pkzip::testing::ShortNamedDir area;
  std::filesystem::create_directories(area.path() / "FILES");
  pkzip::testing::WriteBytes(area.path() / "FILE_ID.DIZ",
                             pkzip::testing::ToBytes("A description\r\nfor the archive\r\n"));
  std::filesystem::create_directories(area.path() / "UTIL");
  // The link has no extension and is in lower case, so finding it as PKZIP.EXE is left to the DOS
  // layer.
  std::filesystem::create_symlink(std::string(QUELT_BIN_DIR) + "/pkzip", area.path() / "UTIL" / "pkzip");
  auto old_cwd = std::filesystem::current_path();
  // The description is passed as a bare name, so the current directory must be the one that holds
  // it. The old directory is put back once the runs are over.
  std::filesystem::current_path(area.path());
  console::HeadlessConsole console;
  // The drive covers the host's whole file system, so the paths below have to be translated with
  // DosPathOf instead of being written out.
  dos::Dos drive("/");
  Program p(console, drive);
  p.Settings.ArchiverPath = *drive.DosPathOf((area.path() / "UTIL").string());
  for (std::string verification : {"N", "Y"}) {
    p.Settings.AuthenticityVerification = verification;
    auto archive = area.path() / "FILES" / ("NEW" + verification + ".ZIP");
    // An archive with no entries yet: its end record alone.
    pkzip::testing::WriteBytes(archive, pkzip::testing::ToBytes(std::string("PK\x05\x06", 4) + std::string(18, '\0')));
    p.ChosenArchive = *drive.DosPathOf((area.path() / "FILES").string()) + "\\NEW" + verification + ".ZIP";
    p.ChosenArchiveFile = drive.IdentifyFile(p.ChosenArchive);
    RunArchiver(p);
    EXPECT_TRUE(console.lines_shown().empty());
    // The empty archive is 4 + 18 = 22 bytes, so anything larger means that an entry was added.
    EXPECT_GT(std::filesystem::file_size(archive), 22u) << archive;
  }
  std::filesystem::current_path(old_cwd);
  std::string out;
  // Reads the entry back with a separate program, so that a mistake shared by the writing and
  // reading sides of the archiver cannot hide.
  FILE* f = ::popen(("unzip -p " + (area.path() / "FILES" / "NEWY.ZIP").string() + " FILE_ID.DIZ").c_str(), "r");
  // An int, because a byte of 255 held in a char could be taken for EOF.
  for (int c; (c = std::fgetc(f)) != EOF;) out.push_back(static_cast<char>(c));
  ::pclose(f);
  EXPECT_EQ(out, "A description\r\nfor the archive\r\n");
}

struct FailedRun {
  std::string what;
  std::string ending;
  mode_t mode;
  // When false, no script is written, and ending and mode have no effect.
  bool installed;
  std::string line;
  // Empty keeps the C:\UTIL from SetUp.
  std::string archiver_path = "";
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const FailedRun& c, std::ostream* os) { *os << c.what; }
};

// Takes the parameter interface alone, since RunArchiverTest already brings ::testing::Test;
// TestWithParam would add that base a second time.
class RunArchiverFailureTest : public RunArchiverTest, public ::testing::WithParamInterface<FailedRun> {};

TEST_P(RunArchiverFailureTest, SaysSoUnderTheArchiversOutputBrokenBetweenWordsAndWaitsForAKey) {
  const FailedRun& f = GetParam();
  if (f.installed) InstallArchiver(f.ending, f.mode);
  if (!f.archiver_path.empty()) t.p().Settings.ArchiverPath = f.archiver_path;
  // The script holds a pause before the key, so the wait has to last through a stretch without
  // input. Both must be used up for the pending count to reach 0.
  t.console.PushPause(5000).PushKey('x');
  RunArchiver(t.p());
  ASSERT_EQ(t.console.lines_shown().size(), 1u);
  EXPECT_EQ(t.console.lines_shown()[0].text, f.line);
  EXPECT_TRUE(t.console.lines_shown()[0].while_suspended);
  EXPECT_EQ(t.console.pending(), 0u) << "the key was not waited for";
  EXPECT_FALSE(t.console.suspended());
  EXPECT_EQ(t.console.suspend_count(), 1);
}

// The breaks depend on the length of the path. For C:\UTIL the first row ends after 78 characters,
// as " key." would make it 83; for the forty-character path it ends at 76, as " started:" would
// make it 85.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunArchiverFailureTest,
    ::testing::Values(
        FailedRun{"missing", "", 0755, false,
                  "The archiver C:\\UTIL\\PKZIP.EXE could not be started: file not found. Press any\nkey."},
        FailedRun{"missing elsewhere", "", 0755, false,
                  "The archiver C:\\NOWHERE\\PKZIP.EXE could not be started: file not found. Press\nany key.",
                  "C:\\NOWHERE"},
        FailedRun{"missing at a forty-character path", "", 0755, false,
                  "The archiver C:\\" + std::string(37, 'D') +
                      "\\PKZIP.EXE could not be\nstarted: file not found. "
                      "Press any key.",
                  "C:\\" + std::string(37, 'D')},
        FailedRun{"exit code", "exit 3", 0755, true,
                  "The archiver C:\\UTIL\\PKZIP.EXE ended with exit code 3. Press any key."},
        FailedRun{"killed", "kill -9 $$", 0755, true,
                  "The archiver C:\\UTIL\\PKZIP.EXE was ended by signal 9. Press any key."},
        FailedRun{"not executable", "exit 0", 0644, true,
                  "The archiver C:\\UTIL\\PKZIP.EXE could not be started: Permission denied. Press\nany key."}));

}  // namespace
}  // namespace quelt::describe

namespace quelt::console {
namespace {

// The way a back end without its own way of writing on the handed-back
// terminal shows the line: on the screen it takes back for the wait.
TEST(ShowLineAndWaitForKeyDefaultTest, ShowsTheLineOnTheLastRowWaitsForAKeyAndHandsBackAgain) {
  HeadlessConsole c;
  c.Suspend();
  // The mouse press and release come first and must be passed over. Had either ended the wait, the
  // key would still be pending.
  c.Push(Event::Press(3, 3)).Push(Event::Release(3, 3)).PushKey(13);
  // The qualified name calls the base class's version directly, past the override that the
  // headless console uses to record its lines.
  c.Console::ShowLineAndWaitForKey("The archiver C:\\UTIL\\PKZIP.EXE ended with exit code 3. Press any key.");
  EXPECT_EQ(c.ShownText(1, 69, 25), "The archiver C:\\UTIL\\PKZIP.EXE ended with exit code 3. Press any key.");
  EXPECT_EQ(c.ShownText(1, 80, 24), std::string(80, ' '));
  EXPECT_EQ(c.pending(), 0u);
  EXPECT_TRUE(c.suspended());
}

TEST(ShowLineAndWaitForKeyDefaultTest, ShowsABrokenMessageOnTheLastRows) {
  HeadlessConsole c;
  c.Suspend();
  c.PushKey(13);
  c.Console::ShowLineAndWaitForKey(
      "The archiver C:\\NOWHERE\\PKZIP.EXE could not be started: file not found. Press\nany key.");
  // Two lines take rows 24 and 25, so the message grows upwards from the bottom and row 23 stays
  // blank.
  EXPECT_EQ(c.ShownText(1, 80, 23), std::string(80, ' '));
  const std::string first = "The archiver C:\\NOWHERE\\PKZIP.EXE could not be started: file not found. Press";
  EXPECT_EQ(c.ShownText(1, 80, 24), first + std::string(80 - first.size(), ' '));
  EXPECT_EQ(c.ShownText(1, 80, 25), "any key." + std::string(72, ' '));
}

}  // namespace
}  // namespace quelt::console
