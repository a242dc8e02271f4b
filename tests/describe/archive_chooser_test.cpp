// The archive chooser on the headless console over a temporary drive C:.
#include "describe/archive_chooser.h"

#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>

#include "platform/console/key_codes.h"
#include "support/screen_text.h"
#include "support/test_program.h"

namespace quelt::describe {
namespace {

using console::Cell;
using testing::AttributeLegend;
using testing::AttributeLetters;
using testing::Rows;
using testing::ScreenText;
using testing::TestProgram;

constexpr const char* kHeader1 = "Choose The ZIP File in Which To Insert Your";
constexpr const char* kHeader2 = "FILE_ID.DIZ Description File";

class ArchiveChooserTest : public ::testing::Test {
 protected:
  // Runs the chooser over the scripted keys until it waits for more; the
  // screen is then in console.shown().
  void RunUntilWaiting() { EXPECT_THROW(ChooseArchive(t.p()), console::ScriptExhausted); }
  const Cell& shown(int col, int row) const { return t.console.shown().at(col, row); }
  std::string ShownEntry(int row) const { return t.console.ShownText(16, 30, row); }

  TestProgram t;
};

// The background and the two boxes, as they stand before the list opens and
// again after it is removed.
void ExpectBackgroundAndBoxes(const console::VideoMemory& vm) {
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      bool header = col >= 17 && col <= 63 && row >= 3 && row <= 6;
      bool footer = col >= 26 && col <= 54 && row >= 22 && row <= 24;
      if (!header && !footer) {
        ASSERT_EQ(vm.at(col, row), (Cell{178, 15})) << col << "," << row;
      }
    }
  // The header box in green on black with its two lines in white; the
  // footer box in light green with its line in white.
  EXPECT_EQ(
      ScreenText(vm, {17, 3, 63, 6}),
      Rows({"╔═════════════════════════════════════════════╗", "║ Choose The ZIP File in Which To Insert Your ║",
            "║        FILE_ID.DIZ Description File         ║", "╚═════════════════════════════════════════════╝"}));
  // g 02 header frame, G 0A footer frame, W 0F the lines.
  const AttributeLegend colours{{0x02, 'g'}, {0x0F, 'W'}, {0x0A, 'G'}};
  EXPECT_EQ(
      AttributeLetters(vm, {17, 3, 63, 6}, colours),
      Rows({"ggggggggggggggggggggggggggggggggggggggggggggggg", "ggWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWgg",
            "gggggggggWWWWWWWWWWWWWWWWWWWWWWWWWWWWgggggggggg", "ggggggggggggggggggggggggggggggggggggggggggggggg"}));
  EXPECT_EQ(ScreenText(vm, {26, 22, 54, 24}),
            Rows({"╔═══════════════════════════╗", "║     Press ESC to Quit     ║", "╚═══════════════════════════╝"}));
  EXPECT_EQ(AttributeLetters(vm, {26, 22, 54, 24}, colours),
            Rows({"GGGGGGGGGGGGGGGGGGGGGGGGGGGGG", "GGGGGGWWWWWWWWWWWWWWWWWGGGGGG", "GGGGGGGGGGGGGGGGGGGGGGGGGGGGG"}));
}

TEST_F(ArchiveChooserTest, AfterTheChooserTheBackgroundAndBothBoxesShowWithoutTheList) {
  t.console.PushKey(keys::kEsc);
  ChooseArchive(t.p());
  ExpectBackgroundAndBoxes(t.console.video());
  // The half-block cursor in the corner where clearing put it.
  EXPECT_EQ(t.console.cursor(), (console::CursorState{1, 1, console::CursorShape::HalfBlock}));
  EXPECT_EQ(t.p().toolkit.heap.used(), 0u);
  EXPECT_FALSE(t.console.pointer_visible());
}

TEST_F(ArchiveChooserTest, HeaderLinesSlideInWithAClickPerCharacterBeforeTheListOpens) {
  t.console.PushKey(keys::kEsc);
  ChooseArchive(t.p());
  std::size_t steps = std::string(kHeader1).size() + std::string(kHeader2).size();
  ASSERT_EQ(t.console.tones().size(), steps);
  for (const auto& tone : t.console.tones()) EXPECT_EQ(tone.tone, (console::Tone{500, 20}));
  EXPECT_EQ(t.console.waits(), std::vector<int>(steps, 30));
}

TEST_F(ArchiveChooserTest, EscAndF10LeaveWithArchiveQuitSet) {
  for (int key : {keys::kEsc, keys::kF10}) {
    t.p().ArchiveQuit = false;
    t.p().ChosenArchive = "C:\\OLD.ZIP";
    t.console.PushKey(key);
    ChooseArchive(t.p());
    EXPECT_TRUE(t.p().ArchiveQuit) << key;
  }
}

TEST_F(ArchiveChooserTest, WhileTheListRunsItsWindowStandsOverTheScreenAndTheCursorIsHidden) {
  RunUntilWaiting();
  EXPECT_EQ(shown(15, 9), (Cell{214, 14}));
  EXPECT_EQ(shown(65, 19), (Cell{189, 14}));
  EXPECT_EQ(shown(18, 9), (Cell{254, 4}));
  EXPECT_EQ(shown(62, 9), (Cell{24, 4}));
  EXPECT_EQ(shown(66, 10), (Cell{178, 7}));
  EXPECT_EQ(shown(17, 20), (Cell{178, 7}));
  EXPECT_EQ(shown(16, 20), (Cell{178, 15}));
  EXPECT_EQ(t.console.shown_cursor().shape, console::CursorShape::Hidden);
  // The boxes stay visible around it.
  EXPECT_EQ(t.console.ShownText(32, 48, 23), "Press ESC to Quit");
}

// Sets a file's modification time to a local date and time.
void SetLocalTime(const std::filesystem::path& p, int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_isdst = -1;
  std::time_t when = std::mktime(&tm);
  struct timeval times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimes(p.c_str(), times), 0);
}

// A drive whose C:\FILES holds A.ZIP, M.ZIP, Z.ZIP and the subdirectories
// DOCS and SRC (SRC holding NEW.ZIP), current when the chooser starts.
class ArchiveChooserFilesTest : public ArchiveChooserTest {
 protected:
  void SetUp() override {
    for (const char* f : {"FILES/A.ZIP", "FILES/M.ZIP", "FILES/Z.ZIP", "FILES/SRC/NEW.ZIP", "FILES/README.TXT"})
      t.drive.Write(f, "PK");
    std::filesystem::create_directories(t.drive.path() / "FILES" / "DOCS");
    ASSERT_EQ(dos::ErrorNumber(t.p().dos.current_dir.Change("C:\\FILES")), 0);
  }
  // The host's current directory as the DOS layer names it.
  std::string HostCurrent() const { return t.dos->DosPathOf(std::filesystem::current_path().string()).value_or("?"); }
};

TEST_F(ArchiveChooserFilesTest, FirstListingShowsZipsDescendingThenParentAndSubdirectories) {
  RunUntilWaiting();
  EXPECT_EQ(t.console.ShownText(20, 60, 9), std::string(13, '\xC4') + "C:\\FILES\\*.ZIP" + std::string(14, '\xC4'));
  const std::vector<std::pair<std::string, std::uint8_t>> rows{{"Z.ZIP", 79}, {"M.ZIP", 31}, {"A.ZIP", 31}, {"..", 23},
                                                               {"SRC", 23},   {"DOCS", 23},  {"", 31}};
  for (int r = 0; r < 7; ++r) {
    std::string padded = rows[static_cast<std::size_t>(r)].first;
    padded.resize(15, ' ');
    EXPECT_EQ(ShownEntry(10 + r), padded) << r;
    EXPECT_EQ(shown(16, 10 + r).attr, rows[static_cast<std::size_t>(r)].second) << r;
    EXPECT_EQ(shown(30, 10 + r).attr, rows[static_cast<std::size_t>(r)].second) << r;
  }
}

TEST_F(ArchiveChooserFilesTest, ASubdirectoryThatCannotBeEnteredOrReadBeepsAndTheListStays) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads and enters any directory";
  // SRC may be entered but not read; DOCS may not be entered at all.
  std::filesystem::permissions(t.drive.path() / "FILES" / "SRC", std::filesystem::perms::owner_exec);
  std::filesystem::permissions(t.drive.path() / "FILES" / "DOCS", std::filesystem::perms::owner_read);
  t.console.PushKeys({keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter, keys::kDown, keys::kEnter});
  RunUntilWaiting();
  int beeps = 0;
  for (const auto& tone : t.console.tones()) beeps += tone.tone == console::Tone{2000, 100};
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(t.console.ShownText(20, 60, 9), std::string(13, '\xC4') + "C:\\FILES\\*.ZIP" + std::string(14, '\xC4'));
  EXPECT_EQ(shown(16, 15).attr, 79);  // DOCS
}

TEST_F(ArchiveChooserFilesTest, ChoosingInASubdirectoryGivesItsPathAndPutsTheStartBack) {
  t.console.PushKeys({keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter});  // SRC
  RunUntilWaiting();
  EXPECT_EQ(t.console.ShownText(20, 60, 9),
            std::string(11, '\xC4') + "C:\\FILES\\SRC\\*.ZIP" + std::string(12, '\xC4'));
  EXPECT_EQ(ShownEntry(10), ".." + std::string(13, ' '));
  EXPECT_EQ(ShownEntry(11), "NEW.ZIP" + std::string(8, ' '));
  EXPECT_EQ(shown(16, 10).attr, 79);
  EXPECT_EQ(t.p().dos.current_dir.Path(), "C:\\FILES");  // put back as the script ran out

  t.console.PushKeys({keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter, keys::kDown, keys::kEnter});
  ChooseArchive(t.p());
  EXPECT_FALSE(t.p().ArchiveQuit);
  EXPECT_EQ(t.p().ChosenArchive, "C:\\FILES\\SRC\\NEW.ZIP");
  EXPECT_EQ(t.p().dos.current_dir.Path(), "C:\\FILES");
  EXPECT_EQ(HostCurrent(), "C:\\FILES");
}

TEST_F(ArchiveChooserFilesTest, BrowsingUpToTheRootAndChoosingThereGivesARootPath) {
  t.drive.Write("TEST.ZIP", "PK");
  // "..": fourth after the sorted ZIPs; the root lists FILES, then TEST.ZIP.
  t.console.PushKeys({keys::kDown, keys::kDown, keys::kDown, keys::kEnter});
  RunUntilWaiting();
  EXPECT_EQ(t.console.ShownText(20, 60, 9), std::string(16, '\xC4') + "C:\\*.ZIP" + std::string(17, '\xC4'));
  EXPECT_EQ(ShownEntry(10), "FILES" + std::string(10, ' '));
  EXPECT_EQ(ShownEntry(11), "TEST.ZIP" + std::string(7, ' '));
  EXPECT_EQ(ShownEntry(12), std::string(15, ' '));

  t.console.PushKeys({keys::kDown, keys::kDown, keys::kDown, keys::kEnter, keys::kDown, keys::kEnter});
  ChooseArchive(t.p());
  EXPECT_EQ(t.p().ChosenArchive, "C:\\TEST.ZIP");
  EXPECT_FALSE(t.p().ArchiveQuit);
  EXPECT_EQ(t.p().dos.current_dir.Path(), "C:\\FILES");
}

TEST_F(ArchiveChooserTest, TheRootShowsNoParentAndItsChoiceHasOneBackslash) {
  t.drive.Write("TEST.ZIP", "PK");
  std::filesystem::create_directories(t.drive.path() / "FILES");
  t.console.PushKey(keys::kEnter);
  ChooseArchive(t.p());
  EXPECT_EQ(t.console.ShownText(20, 60, 9), std::string(16, '\xC4') + "C:\\*.ZIP" + std::string(17, '\xC4'));
  EXPECT_EQ(ShownEntry(10), "TEST.ZIP" + std::string(7, ' '));
  EXPECT_EQ(ShownEntry(11), "FILES" + std::string(10, ' '));
  EXPECT_EQ(ShownEntry(12), std::string(15, ' '));
  EXPECT_EQ(t.p().ChosenArchive, "C:\\TEST.ZIP");
  EXPECT_FALSE(t.p().ArchiveQuit);
}

TEST_F(ArchiveChooserFilesTest, AHiddenZipIsListedAndAHiddenSubdirectoryIsNot) {
  t.drive.Write("FILES/.secret.zip", "PK");
  std::filesystem::create_directories(t.drive.path() / "FILES" / ".hidden");
  auto hidden_zip = t.dos->DosPathOf((t.drive.path() / "FILES" / ".secret.zip").string());
  auto hidden_dir = t.dos->DosPathOf((t.drive.path() / "FILES" / ".hidden").string());
  ASSERT_TRUE(hidden_zip && hidden_dir);
  std::string zip_name = hidden_zip->substr(hidden_zip->rfind('\\') + 1);
  std::string dir_name = hidden_dir->substr(hidden_dir->rfind('\\') + 1);
  RunUntilWaiting();
  std::vector<std::string> listed;
  for (int row = 10; row <= 16; ++row) {
    std::string e = t.console.ShownText(16, 27, row);
    listed.push_back(e.substr(0, e.find_last_not_of(' ') + 1));
  }
  EXPECT_NE(std::find(listed.begin(), listed.end(), zip_name), listed.end()) << zip_name;
  EXPECT_EQ(std::find(listed.begin(), listed.end(), dir_name), listed.end()) << dir_name;
  EXPECT_EQ(std::find(listed.begin(), listed.end(), "README.TXT"), listed.end());
}

TEST_F(ArchiveChooserFilesTest, DetailLinesOfAFileAndASubdirectoryCellByCell) {
  auto file = t.drive.Write("FILES/Z.ZIP", std::string(12345, 'x'));
  std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
  SetLocalTime(file, 2024, 1, 5, 21, 7);
  SetLocalTime(t.drive.path() / "FILES" / "SRC", 1999, 12, 31, 0, 30);
  RunUntilWaiting();
  // 44 characters centred in the 49 columns: from column 18, in the title colour.
  EXPECT_EQ(t.console.ShownText(16, 64, 18), "  Z.ZIP          12345 Jan 05,2024  9:07p R  A   ");
  EXPECT_EQ(shown(17, 18).attr, 31);
  for (int c = 18; c <= 61; ++c) EXPECT_EQ(shown(c, 18).attr, 116) << c;
  EXPECT_EQ(shown(62, 18).attr, 31);

  t.console.PushKeys({keys::kDown, keys::kDown, keys::kDown, keys::kDown});  // SRC
  RunUntilWaiting();
  EXPECT_EQ(t.console.ShownText(16, 64, 18), "  SRC            <DIR> Dec 31,1999 12:30a        ");
  for (int c = 18; c <= 61; ++c) EXPECT_EQ(shown(c, 18).attr, 116) << c;
}

TEST_F(ArchiveChooserTest, AChoiceDeeperThan255CharactersKeepsItsWholePath) {
  std::filesystem::path deep = t.drive.path();
  std::string dos = "C:";
  while (dos.size() + 6 <= 255) {  // "\X.ZIP" must no longer fit in 255
    deep /= "DIRNAME1";
    dos += "\\DIRNAME1";
  }
  std::filesystem::create_directories(deep);
  t.drive.Write((deep / "X.ZIP").string().substr(t.drive.path().string().size() + 1), "PK");
  ASSERT_EQ(dos::ErrorNumber(t.p().dos.current_dir.Change(dos)), 0);
  t.console.PushKey(keys::kEnter);
  ChooseArchive(t.p());
  EXPECT_FALSE(t.p().ArchiveQuit);
  EXPECT_EQ(t.p().ChosenArchive, dos + "\\X.ZIP");
  EXPECT_GT(t.p().ChosenArchive.size(), 255u);
  EXPECT_EQ(t.p().dos.HostPath(t.p().ChosenArchive), (deep / "X.ZIP").string());
  EXPECT_EQ(t.p().ChosenArchiveFile, t.p().dos.IdentifyFile(t.p().ChosenArchive));
  ASSERT_TRUE(t.p().ChosenArchiveFile);
}

// An editor's backup and a longer extension have aliases ending in ".ZIP"
// (X~1.ZIP, ABCDEF~1.ZIP); neither is an archive, and neither is listed.
TEST_F(ArchiveChooserFilesTest, ABackupAndALongerExtensionAreNotListedAsZips) {
  t.drive.Write("FILES/x.zip~", "PK");
  t.drive.Write("FILES/ABCDEFGH.ZIPX", "PK");
  RunUntilWaiting();
  const char* rows[] = {"Z.ZIP", "M.ZIP", "A.ZIP", "..", "SRC", "DOCS", ""};
  for (int r = 0; r < 7; ++r) {
    std::string padded = rows[r];
    padded.resize(15, ' ');
    EXPECT_EQ(ShownEntry(10 + r), padded) << r;
  }
}

// The list looks only at the subdirectories and the ZIP files; a link to a
// directory is one of the subdirectories, a link to a ZIP file one of the
// files, and a dangling link neither.
TEST_F(ArchiveChooserFilesTest, LinksAreListedAsWhatTheyLeadTo) {
  namespace fs = std::filesystem;
  const fs::path files = t.drive.path() / "FILES";
  fs::create_directory_symlink(files / "DOCS", files / "LINKDIR");
  fs::create_symlink(files / "A.ZIP", files / "LINKED.ZIP");
  fs::create_symlink(files / "gone", files / "GONE.ZIP");
  RunUntilWaiting();
  const std::vector<std::pair<std::string, std::uint8_t>> rows{
      {"Z.ZIP", 79}, {"M.ZIP", 31}, {"LINKED.ZIP", 31}, {"A.ZIP", 31}, {"..", 23}, {"SRC", 23}, {"LINKDIR", 23}};
  for (int r = 0; r < 7; ++r) {
    std::string padded = rows[static_cast<std::size_t>(r)].first;
    padded.resize(15, ' ');
    EXPECT_EQ(ShownEntry(10 + r), padded) << r;
    EXPECT_EQ(shown(16, 10 + r).attr, rows[static_cast<std::size_t>(r)].second) << r;
  }
  EXPECT_EQ(t.console.ShownText(31, 45, 10), "DOCS           ");  // the next column
}

TEST_F(ArchiveChooserFilesTest, ALongHostNameIsListedByItsAliasWhichResolvesBackToTheFile) {
  auto host = t.drive.Write("FILES/My Archive 2024.zip", "PK");
  RunUntilWaiting();
  // MYARCH~1.ZIP sorts above M.ZIP: second.
  EXPECT_EQ(ShownEntry(11), "MYARCH~1.ZIP   ");
  t.console.PushKeys({keys::kDown, keys::kEnter});
  ChooseArchive(t.p());
  EXPECT_EQ(t.p().ChosenArchive, "C:\\FILES\\MYARCH~1.ZIP");
  EXPECT_EQ(t.p().dos.HostPath(t.p().ChosenArchive), host.string());
}

}  // namespace
}  // namespace quelt::describe
