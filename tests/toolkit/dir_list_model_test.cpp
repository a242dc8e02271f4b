// The directory list's listing, order and key handling, without a screen.
#include "toolkit/dir_list_model.h"

#include <gtest/gtest.h>

#include "platform/console/key_codes.h"
#include "toolkit/dir_list_fake_source.h"

namespace quelt::toolkit {
namespace {

using testing::FakeDirectorySource;
namespace attr = entry_attr;

// Loads DirListModel from a directory tree in memory and checks what it lists, how it sorts and
// where keys take the highlight. The model is driven as a caller would drive it: Load first, then
// Key, Highlight or a sort, with the result read back through its entries, highlight and top
// entry. Listing tests compare names in order through this helper. Movement tests start from a
// fresh 50-file list and replay a key sequence, so each expected position depends on all the keys
// before it.
std::vector<std::string> Names(const DirListModel& m) {
  std::vector<std::string> out;
  for (const auto& e : m.entries()) out.push_back(e.name.str());
  return out;
}

// C:\FILES with the entries of every kind the listing must tell apart.
FakeDirectorySource MixedDirectory() {
  FakeDirectorySource s;
  s.AddDirectory("C:\\");
  s.AddSubdirectory("C:\\", "FILES");
  const std::string d = "C:\\FILES";
  s.Add(d, "A.ZIP");
  // AddSubdirectory both lists the name in its parent and creates the directory itself.
  s.AddSubdirectory(d, "DOCS");
  s.Add(d, "README.TXT");
  s.Add(d, "H.ZIP", attr::kHidden | attr::kArchive);
  s.AddSubdirectory(d, "HIDDEN", attr::kHidden);
  s.Add(d, "S.ZIP", attr::kSystem);
  s.AddSubdirectory(d, "ARCHIVED", attr::kArchive);
  s.Add(d, "R.ZIP", attr::kReadOnly);
  // Matches the mask *.ZIP although it is a directory, so a search by mask and a search for
  // directories can both return it.
  s.AddSubdirectory(d, "OLD.ZIP");
  s.Add(d, "DISK.ZIP", attr::kVolumeLabel);
  s.AddSubdirectory(d, "SRC");
  s.SetCurrent(d);
  return s;
}

TEST(DirListListing, PlainSubdirectoriesFirstThenEveryMatchingFileInSearchOrder) {
  auto s = MixedDirectory();
  DirListModel m;
  // The source returns ".." and DOCS only for the mask "*.*", so directories need a search of
  // their own beside the one for *.ZIP.
  m.Load(s, "*.ZIP", attr::kAll);
  // No ".", no hidden or archived directory, no volume label, and the
  // directory named like a ZIP is listed once, as a directory.
  EXPECT_EQ(Names(m), (std::vector<std::string>{"..", "DOCS", "OLD.ZIP", "SRC", "A.ZIP", "H.ZIP", "S.ZIP", "R.ZIP"}));
  EXPECT_TRUE(m.entries()[1].is_directory());
  EXPECT_TRUE(m.entries()[2].is_directory());
  EXPECT_FALSE(m.entries()[4].is_directory());
  EXPECT_FALSE(m.placeholder());
  // The source reports C:\FILES without a final backslash; the model's directory ends with one, so
  // a name can be appended directly.
  EXPECT_EQ(m.directory(), "C:\\FILES\\");
  EXPECT_EQ(m.highlighted(), 0);
}

TEST(DirListListing, WithoutTheDirectoryBitOnlyFilesAreListed) {
  auto s = MixedDirectory();
  DirListModel m;
  // Hidden and system are outside this set, so the source holds back H.ZIP and S.ZIP, and without
  // the directory bit it returns neither ".." nor OLD.ZIP.
  m.Load(s, "*.ZIP", attr::kReadOnly | attr::kArchive);
  EXPECT_EQ(Names(m), (std::vector<std::string>{"A.ZIP", "R.ZIP"}));
}

TEST(DirListListing, TheRootListsNoParentEvenWhenTheSearchReturnsOne) {
  FakeDirectorySource s;
  // The source adds no ".." of its own at the root, so the entry has to be planted.
  s.AddSubdirectory("C:\\", "..");  // a search that wrongly reports one
  s.AddSubdirectory("C:\\", "FILES");
  s.Add("C:\\", "TEST.ZIP");
  DirListModel m;
  m.Load(s, "*.ZIP", attr::kAll);
  EXPECT_EQ(Names(m), (std::vector<std::string>{"FILES", "TEST.ZIP"}));
  EXPECT_EQ(m.directory(), "C:\\");
  m.Highlight(1);
  // The root already ends in a backslash, and the path must not get a second one.
  EXPECT_EQ(m.HighlightedPath(), "C:\\TEST.ZIP");
}

TEST(DirListListing, AnEmptyDirectoryHoldsOnlyThePlaceholderWhichCannotBeChosen) {
  FakeDirectorySource s;
  s.AddDirectory("C:\\");
  s.Add("C:\\", "NOTES.TXT");
  DirListModel m;
  m.Load(s, "*.ZIP", attr::kAll);
  EXPECT_TRUE(m.placeholder());
  // The placeholder is an ordinary element of entries(), so a count of 1 does not mean that there
  // is a file; placeholder() tells the two apart.
  EXPECT_EQ(Names(m), (std::vector<std::string>{"No Files"}));
  EXPECT_FALSE(m.highlighted_is_file());
  EXPECT_EQ(m.HighlightedPath(), "");
  EXPECT_EQ(m.Key(keys::kEnter), ListAction::Refuse);
  m.SortByExtensionThenName(false);
  EXPECT_EQ(Names(m), (std::vector<std::string>{"No Files"}));
}

struct SortCase {
  const char* name;
  std::vector<std::string> entries;
  bool ascending;
  std::vector<std::string> expected;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }
};

class DirListSortTest : public ::testing::TestWithParam<SortCase> {};

// Add gives each name the archive bit, so "..", DOCS and SRC are loaded here as files and the
// expected orders follow from the names alone.
TEST_P(DirListSortTest, OrdersByExtensionThenName) {
  FakeDirectorySource s;
  s.AddDirectory("C:\\");
  for (const auto& n : GetParam().entries) s.Add("C:\\", n);
  DirListModel m;
  m.Load(s, "*.*", attr::kAll);
  // Moves the highlight off the first entry, so that the 0 expected below shows that sorting
  // resets it. Each case therefore needs at least three entries.
  m.Highlight(2);
  m.SortByExtensionThenName(GetParam().ascending);
  EXPECT_EQ(Names(m), GetParam().expected);
  EXPECT_EQ(m.highlighted(), 0);
}

// The extension decides first: ARC, LZH, ZIP puts Z.ARC before A.ZIP. Equal extensions fall back
// to the name. Characters must compare as unsigned, since a signed code 128 would be negative and
// sort before "1".
INSTANTIATE_TEST_SUITE_P(
    Orders, DirListSortTest,
    ::testing::Values(
        // ".." has an empty name and the extension ".", which sorts between
        // "ZIP" and no extension.
        SortCase{"DescendingPutsZipsThenParentThenDirectories",
                 {"..", "DOCS", "SRC", "A.ZIP", "M.ZIP", "Z.ZIP"},
                 false,
                 {"Z.ZIP", "M.ZIP", "A.ZIP", "..", "SRC", "DOCS"}},
        SortCase{"AscendingIsTheReverse",
                 {"..", "DOCS", "SRC", "A.ZIP", "M.ZIP", "Z.ZIP"},
                 true,
                 {"DOCS", "SRC", "..", "A.ZIP", "M.ZIP", "Z.ZIP"}},
        SortCase{"ExtensionComesBeforeName", {"A.ZIP", "Z.ARC", "M.LZH"}, true, {"Z.ARC", "M.LZH", "A.ZIP"}},
        // Character codes: "_" (95) above "A" (65) above "1" (49), and
        // code 128 above every letter.
        SortCase{"ComparesCharacterCodes",
                 {"1.ZIP", "_A.ZIP", "A.ZIP", "\x80.ZIP", "AB.ZIP"},
                 true,
                 {"1.ZIP", "A.ZIP", "AB.ZIP", "_A.ZIP", "\x80.ZIP"}},
        // The last character a short key holds, and names whose parts are
        // longer than that, told apart by their last characters.
        SortCase{"NinthCharacterOfTheName",
                 {"ABCDEFGHJ", "ABCDEFGHI", "ABCDEFGH", "A.ZIP"},
                 true,
                 {"ABCDEFGH", "ABCDEFGHI", "ABCDEFGHJ", "A.ZIP"}},
        SortCase{"TwelveCharacterNamesWhole",
                 {"ABCDEFGHIJKM", "ABCDEFGHIJKL", "ABCDEFGHIJ", "B.ZIP", "A.ZIP"},
                 true,
                 {"ABCDEFGHIJ", "ABCDEFGHIJKL", "ABCDEFGHIJKM", "A.ZIP", "B.ZIP"}}),
    [](const auto& info) { return std::string(info.param.name); });

// 50 files: a page holds 21 (three columns of seven); the last page starts at 29.
class DirListKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    s.AddDirectory("C:\\");
    // Three-digit numbers keep the names equally long, and entry i is always F(100 + i).
    for (int i = 0; i < 50; ++i) s.Add("C:\\", "F" + std::to_string(100 + i) + ".ZIP");
    m.Load(s, "*.ZIP", attr::kAll);
  }
  // Drops the action each key returns; the actions have a test of their own.
  void Press(const std::vector<int>& keys) {
    for (int k : keys) m.Key(k);
  }
  FakeDirectorySource s;
  DirListModel m;
};

struct MoveCase {
  const char* name;
  std::vector<int> keys;
  int highlighted;
  // Index of the entry in the grid's first cell; the whole columns show top to top + 20.
  int top;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second Test base
// beside the fixture's.
class DirListMoveTest : public DirListKeysTest, public ::testing::WithParamInterface<MoveCase> {};

// The parentheses choose the constructor taking a count and a value; braces would be read as a
// list of elements.
std::vector<int> Times(int n, int key) { return std::vector<int>(static_cast<std::size_t>(n), key); }
// Takes a by value, so the keys are appended to a copy.
std::vector<int> Then(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_P(DirListMoveTest, MovesTheHighlightAndThePage) {
  Press(GetParam().keys);
  EXPECT_EQ(m.highlighted(), GetParam().highlighted);
  EXPECT_EQ(m.top(), GetParam().top);
}

// Three Rights go 7, 14, 21; entry 21 lies past 0-20, so top moves a whole column to 7. A fourth
// gives 28 with top 14, and three Lefts then go 21, 14, 7, pulling top back to 7. End and Home
// keep the offset from top: 2 on the first page becomes 29 + 2 = 31, and 30 on the last becomes 30
// - 29 = 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, DirListMoveTest,
    ::testing::Values(
        MoveCase{"DownMovesByOne", {keys::kDown}, 1, 0},
        MoveCase{"DownPastThePageScrollsByOne", Times(21, keys::kDown), 21, 1},
        MoveCase{"UpAtTheFirstEntryStays", {keys::kUp}, 0, 0},
        MoveCase{"UpAboveThePageScrollsByOne", Then(Times(22, keys::kDown), Times(21, keys::kUp)), 1, 1},
        MoveCase{"DownAtTheLastEntryStays", Then({keys::kCtrlPgDn}, {keys::kDown}), 49, 29},
        MoveCase{"RightMovesByAColumn", {keys::kRight}, 7, 0},
        MoveCase{"PgDnMovesByAColumn", {keys::kPgDn, keys::kPgDn}, 14, 0},
        MoveCase{"RightIntoThePartColumnScrollsByAColumn", Times(3, keys::kRight), 21, 7},
        MoveCase{"LeftAndPgUpMoveBack", Then(Times(3, keys::kRight), {keys::kLeft, keys::kPgUp}), 7, 7},
        MoveCase{"LeftAboveThePageScrollsByAColumn", Then(Times(4, keys::kRight), Times(3, keys::kLeft)), 7, 7},
        MoveCase{"LeftInTheFirstColumnGoesToTheFirstEntry", {keys::kDown, keys::kDown, keys::kLeft}, 0, 0},
        MoveCase{"RightInTheLastColumnGoesToTheLastEntry", Then({keys::kCtrlPgDn, keys::kUp}, {keys::kRight}), 49, 29},
        MoveCase{"CtrlPgDnGoesToTheLastEntry", {keys::kCtrlPgDn}, 49, 29},
        MoveCase{"CtrlPgUpGoesToTheFirstEntry", {keys::kRight, keys::kRight, keys::kDown, keys::kCtrlPgUp}, 0, 0},
        MoveCase{"EndKeepsThePlaceOnTheLastPage", {keys::kDown, keys::kDown, keys::kEnd}, 31, 29},
        MoveCase{"HomeKeepsThePlaceOnTheFirstPage", {keys::kEnd, keys::kDown, keys::kHome}, 1, 0},
        MoveCase{"OtherKeysDoNothing", {'x', keys::kF1, keys::kIns}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirListKeysTest, KeysTellWhatTheListDoesNext) {
  EXPECT_EQ(m.Key(keys::kDown), ListAction::Moved);
  EXPECT_EQ(m.Key(keys::kCtrlPgUp), ListAction::Moved);
  // The highlight is back on entry 0, so Up changes nothing and reports None rather than Moved.
  EXPECT_EQ(m.Key(keys::kUp), ListAction::None);
  EXPECT_EQ(m.Key(keys::kEnter), ListAction::Choose);
  EXPECT_EQ(m.Key(keys::kEsc), ListAction::Leave);
  EXPECT_EQ(m.Key(keys::kF10), ListAction::Leave);
  EXPECT_EQ(m.Key('q'), ListAction::None);
}

// Key only reports that a directory is to be opened. The list stays as it was after the first
// Enter, which is why Down then reaches DOCS.
TEST(DirListKeys, EnterOnASubdirectoryOpensIt) {
  auto s = MixedDirectory();
  DirListModel m;
  m.Load(s, "*.ZIP", attr::kAll);
  EXPECT_EQ(m.Key(keys::kEnter), ListAction::OpenDirectory);  // ".."
  m.Key(keys::kDown);
  EXPECT_EQ(m.Key(keys::kEnter), ListAction::OpenDirectory);  // DOCS
}

// Five entries make one page with top 0, so End and Home find the same offset and leave the
// highlight alone. Right would go from 1 to 8 and stops at the last entry, 4.
TEST(DirListKeys, ShortListsStayOnTheirOnlyPage) {
  FakeDirectorySource s;
  s.AddDirectory("C:\\");
  for (const char* n : {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP", "E.ZIP"}) s.Add("C:\\", n);
  DirListModel m;
  m.Load(s, "*.ZIP", attr::kAll);
  m.Key(keys::kDown);
  m.Key(keys::kEnd);
  EXPECT_EQ(m.highlighted(), 1);
  m.Key(keys::kRight);
  EXPECT_EQ(m.highlighted(), 4);
  EXPECT_EQ(m.top(), 0);
  m.Key(keys::kHome);
  EXPECT_EQ(m.highlighted(), 4);
}

// A cell holds top + 7 * column + row: with top 1, column 3 and row 6 give 28. Column 4 is outside
// the grid and gives -1 although entry 29 exists; with top 29, column 3 would start at 50, past
// the last entry.
TEST_F(DirListKeysTest, GridCellsCountDownEachColumnFromTheTopEntry) {
  Press(Times(21, keys::kDown));  // top 1
  EXPECT_EQ(m.EntryAt(0, 0), 1);
  EXPECT_EQ(m.EntryAt(0, 6), 7);
  EXPECT_EQ(m.EntryAt(1, 0), 8);
  EXPECT_EQ(m.EntryAt(3, 6), 28);  // the part column
  EXPECT_EQ(m.EntryAt(4, 0), -1);
  m.Key(keys::kCtrlPgDn);  // top 29: the part column is past the end
  EXPECT_EQ(m.EntryAt(2, 6), 49);
  EXPECT_EQ(m.EntryAt(3, 0), -1);
}

// Entry 0 + 21 + 2 = 23 can be seen but is not in a whole column, so top moves by seven and the
// page becomes 7-27.
TEST_F(DirListKeysTest, HighlightingAnEntryInThePartColumnScrollsItIntoAWholeOne) {
  m.Highlight(m.EntryAt(3, 2));
  EXPECT_EQ(m.highlighted(), 23);
  EXPECT_EQ(m.top(), 7);
}

// The first dot splits the name, and the extension is at most three characters after it, further
// dots included: "A.B.CDEF" leaves "B.CDEF", cut to "B.C".
TEST(DirListNames, NameAndExtensionParts) {
  EXPECT_EQ(NamePart("TEST.ZIP"), "TEST");
  EXPECT_EQ(ExtensionPart("TEST.ZIP"), "ZIP");
  EXPECT_EQ(NamePart(".."), "");
  EXPECT_EQ(ExtensionPart(".."), ".");
  EXPECT_EQ(ExtensionPart("DOCS"), "");
  EXPECT_EQ(ExtensionPart("A.B.CDEF"), "B.C");
}

}  // namespace
}  // namespace quelt::toolkit
