// The directory list window on the headless console: its cells, its keys
// and mouse, and what it puts back.
#include "toolkit/dir_list.h"

#include <gtest/gtest.h>

#include "platform/console/headless_console.h"
#include "platform/console/key_codes.h"
#include "support/screen_text.h"
#include "toolkit/dir_list_fake_source.h"

namespace quelt::toolkit {
namespace {

using console::Cell;
using console::Event;
using testing::AttributeLegend;
using testing::AttributeLetters;
using testing::FakeDirectorySource;
using testing::Rows;
using testing::ScreenText;
namespace attr = entry_attr;

// DOS packs a date as years since 1980 from bit 9 up, the month in bits 5 to 8 and the day below:
// 44 << 9 | 1 << 5 | 5 = 22565.
constexpr std::uint16_t kDate = (2024 - 1980) << 9 | 1 << 5 | 5;  // Jan 05,2024
// Hours start at bit 11 and minutes at bit 5; the low five bits, for two-second steps, stay zero.
// The result, 43232, still fits sixteen bits.
constexpr std::uint16_t kTime = 21 << 11 | 7 << 5;                // 9:07p

// A headless console that notes whether the pointer showed while the screen
// waited for input.
class PointerWatchingConsole : public console::HeadlessConsole {
 public:
  using HeadlessConsole::HeadlessConsole;
  console::Event WaitEvent() override {
    // Noted before the base call because that one throws once the script is used up, and the run
    // hides the pointer again on its way out. Each wait overwrites the flag, so it tells of the
    // last one.
    pointer_shown_while_waiting = pointer_visible();
    return HeadlessConsole::WaitEvent();
  }
  bool pointer_shown_while_waiting = false;
};

// C:\FILES holding A.ZIP, M.ZIP, Z.ZIP, DOCS and SRC; SRC holds NEW.ZIP,
// OLD.ZIP and the subdirectory LIB; LOCKED cannot be entered.
class DirListScreenTest : public ::testing::Test {
 protected:
  explicit DirListScreenTest(bool colour = true) : console(25, colour, true), tk(console) {}
  void SetUp() override {
    source.AddDirectory("C:\\");
    source.AddSubdirectory("C:\\", "FILES");
    const std::string d = "C:\\FILES";
    source.Add(d, "A.ZIP", attr::kArchive, 1234, kDate, kTime);
    source.AddSubdirectory(d, "DOCS");
    source.Add(d, "M.ZIP");
    source.AddSubdirectory(d, "SRC");
    source.Add(d, "Z.ZIP", attr::kArchive | attr::kReadOnly, 98765, kDate, kTime);
    source.Add("C:\\FILES\\SRC", "OLD.ZIP");
    source.AddSubdirectory("C:\\FILES\\SRC", "LIB");
    source.Add("C:\\FILES\\SRC", "NEW.ZIP");
    source.SetCurrent(d);
    Fill(console.video(), 178, 15);
    list.SetMask("*.ZIP");
    list.SetAttributes(attr::kAll);
    // Both corners belong to the window. Inside the border lie columns 16 to 64 and rows 10 to 18:
    // seven rows of entries from 10, the separator in 17 and the detail line in 18.
    list.SetWindow(Rect{15, 9, 65, 19}, 3);
    list.SetColours(14, 31, 116, 4);
    list.SortByExtensionThenName(false);
  }
  // Runs the list over the scripted events until it waits for more; the
  // screen is then in console.shown().
  void RunUntilWaiting() { EXPECT_THROW(list.Run(), console::ScriptExhausted); }
  const Cell& shown(int col, int row) const { return console.shown().at(col, row); }
  // Entry columns are 15 wide and start at 16, 31, 46 and 61. The fourth would run to 75, but the
  // border stands at 65, so it is cut to the four cells 61 to 64.
  std::string ShownEntry(int column, int row) const {
    return console.ShownText(16 + 15 * column, std::min(64, 30 + 15 * column), 10 + row);
  }
  std::string ShownTitle() const { return console.ShownText(20, 60, 9); }

  // Members are built in the order they are declared: the toolkit needs the console, and the list
  // needs the toolkit and the source, so this order has to stay.
  PointerWatchingConsole console;
  Toolkit tk;
  FakeDirectorySource source;
  DirList list{tk, source};
};

TEST_F(DirListScreenTest, FirstListingStandsAtItsCellsInItsColours) {
  RunUntilWaiting();
  // The frame in style 3 with the close and zoom marks at both ends of its
  // top and "C:\FILES\*.ZIP" centred between them; the entries down the
  // first column, 15 cells each, the first highlighted; the separator and
  // the detail line of Z.ZIP, 44 characters from column 18; the scroll bars
  // in the right and the bottom border with the slider at the first place;
  // the shadow, which recolours and keeps the background's characters.
  EXPECT_EQ(ScreenText(console.shown(), {15, 9, 68, 20}),
            Rows({"╓─[■]─────────────C:\\FILES\\*.ZIP──────────────[↑]─╖▓▓▓",
                  "║Z.ZIP                                            ↑▓▓▓",
                  "║M.ZIP                                            ◘▓▓▓",
                  "║A.ZIP                                            ░▓▓▓",
                  "║..                                               ░▓▓▓",
                  "║SRC                                              ░▓▓▓",
                  "║DOCS                                             ░▓▓▓",
                  "║                                                 ░▓▓▓",
                  "║─────────────────────────────────────────────────░▓▓▓",
                  "║  Z.ZIP          98765 Jan 05,2024  9:07p R  A   ↓▓▓▓",
                  "╙←◘░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░→╜▓▓▓",
                  "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓"}));
  // . 0F background, s 07 shadow, f 0E frame, r 04 marks, b 1F body and
  // files, d 17 directories, H 4F highlight, t 74 title and detail.
  const AttributeLegend colours{{0x0F, '.'}, {0x07, 's'}, {0x0E, 'f'}, {0x04, 'r'},
                                {0x1F, 'b'}, {0x17, 'd'}, {0x4F, 'H'}, {0x74, 't'}};
  // The shadow starts one row below the top and two columns in from the left, so columns 66 and 67
  // of row 9 and columns 15 and 16 of row 20 keep the background's 0F.
  EXPECT_EQ(AttributeLetters(console.shown(), {15, 9, 68, 20}, colours),
            Rows({"fffrffffffffffffffttttttttttttttfffffffffffffffrfff...",
                  "fHHHHHHHHHHHHHHHbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbfss.",
                  "fbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbfss.",
                  "fbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbfss.",
                  "fdddddddddddddddbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbfss.",
                  "fdddddddddddddddbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbfss.",
                  "fdddddddddddddddbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbfss.",
                  "fbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbfss.",
                  "fffffffffffffffffffffffffffffffffffffffffffffffffffss.",
                  "fbbttttttttttttttttttttttttttttttttttttttttttttbbbfss.",
                  "fffffffffffffffffffffffffffffffffffffffffffffffffffss.",
                  "..sssssssssssssssssssssssssssssssssssssssssssssssssss."}));
  EXPECT_EQ(console.shown_cursor().shape, console::CursorShape::Hidden);
}

// Sorted downwards the list runs Z.ZIP, M.ZIP, A.ZIP, "..", SRC, DOCS, so the fourth Down reaches
// SRC in row 14. The fake gives subdirectories a date and time of zero, shown as no month, day 00,
// 1980 and midnight.
TEST_F(DirListScreenTest, DetailLineOfASubdirectory) {
  console.PushKeys({keys::kDown, keys::kDown, keys::kDown, keys::kDown});  // SRC
  RunUntilWaiting();
  EXPECT_EQ(shown(16, 14).attr, 79);
  EXPECT_EQ(shown(16, 10).attr, 31);
  EXPECT_EQ(console.ShownText(16, 64, 18), "  SRC            <DIR>     00,1980 12:00a        ");
  EXPECT_EQ(shown(65, 16).ch, 8);  // 5 of 6 on a track of 7: cell 5
}

// The order set for the first listing does not carry over: sorted downwards, OLD.ZIP would lead.
// Here the directories come first, then the files as the source returns them.
TEST_F(DirListScreenTest, EnterOnASubdirectoryListsItUnsortedWithItsFirstEntryHighlighted) {
  console.PushKeys({keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter});
  RunUntilWaiting();
  EXPECT_EQ(source.CurrentDirectory(), "C:\\FILES\\SRC");
  EXPECT_EQ(ShownTitle(), std::string(11, '\xC4') + "C:\\FILES\\SRC\\*.ZIP" + std::string(12, '\xC4'));
  EXPECT_EQ(ShownEntry(0, 0), ".." + std::string(13, ' '));
  EXPECT_EQ(ShownEntry(0, 1), "LIB" + std::string(12, ' '));
  EXPECT_EQ(ShownEntry(0, 2), "OLD.ZIP" + std::string(8, ' '));
  EXPECT_EQ(ShownEntry(0, 3), "NEW.ZIP" + std::string(8, ' '));
  EXPECT_EQ(shown(16, 10).attr, 79);
  EXPECT_EQ(shown(16, 11).attr, 23);
  EXPECT_EQ(list.model().directory(), "C:\\FILES\\SRC\\");
}

// The directory has 41 characters and the mask with its backslash adds 6. Of these 47 the first 39
// stay, so the mask and the end of the path are lost.
TEST_F(DirListScreenTest, ALongTitleIsCutTo39CharactersBetweenTheMarks) {
  const std::string deep = "C:\\ARCHIVES\\BBS_FILE\\AREA_ONE\\UPLOADS\\NEW";
  source.AddDirectory(deep);
  source.SetCurrent(deep);
  list.SetMask("*.ZIP");
  RunUntilWaiting();
  // 39 of the 41 columns between the marks, from column 21.
  EXPECT_EQ(console.ShownText(21, 59, 9), (deep + "\\*.ZIP").substr(0, 39));
  EXPECT_EQ(shown(20, 9), (Cell{196, 14}));
  EXPECT_EQ(shown(60, 9), (Cell{196, 14}));
  EXPECT_EQ(shown(61, 9), (Cell{'[', 14}));
}

// Entering SRC puts the highlight on "..", so the second Enter goes up without another move. FILES
// is then listed unsorted, with "..", DOCS and SRC ahead of the files.
TEST_F(DirListScreenTest, EnterOnTheParentGoesUpAndListsInSearchOrder) {
  console.PushKeys({keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter, keys::kEnter});
  RunUntilWaiting();
  EXPECT_EQ(source.CurrentDirectory(), "C:\\FILES");
  EXPECT_EQ(ShownEntry(0, 0), ".." + std::string(13, ' '));
  EXPECT_EQ(ShownEntry(0, 1), "DOCS" + std::string(11, ' '));
  EXPECT_EQ(ShownEntry(0, 3), "A.ZIP" + std::string(10, ' '));
  EXPECT_EQ(ShownEntry(0, 5), "Z.ZIP" + std::string(10, ' '));
}

TEST_F(DirListScreenTest, EnterOnAFileChoosesItAndEscAndF10Leave) {
  struct Case {
    std::vector<int> keys;
    int end;
    std::string path;
  };
  // The cases share one list, and each run starts again at the first entry: Esc alone reports
  // Z.ZIP although the run before ended on M.ZIP. A path is there after leaving too, so only the
  // end code tells whether a file was chosen.
  for (const Case& c : std::vector<Case>{{{keys::kDown, keys::kEnter}, keys::kEnter, "C:\\FILES\\M.ZIP"},
                                         {{keys::kEsc}, keys::kEsc, "C:\\FILES\\Z.ZIP"},
                                         {{keys::kDown, keys::kF10}, keys::kF10, "C:\\FILES\\M.ZIP"}}) {
    for (int k : c.keys) console.PushKey(k);
    EXPECT_EQ(list.Run(), c.end);
    EXPECT_EQ(list.end_code(), c.end);
    EXPECT_EQ(list.HighlightedPath(), c.path);
  }
}

TEST_F(DirListScreenTest, RefusedEntriesBeepAndKeepTheListOpen) {
  source.Refuse("DOCS");
  console.PushKeys({keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kDown, keys::kEnter});
  RunUntilWaiting();
  ASSERT_EQ(console.tones().size(), 1u);
  EXPECT_EQ(console.tones()[0].tone, (console::Tone{2000, 100}));
  EXPECT_EQ(source.CurrentDirectory(), "C:\\FILES");
  EXPECT_EQ(shown(16, 15).attr, 79);  // DOCS still highlighted
}

TEST_F(DirListScreenTest, EnterOnTheNoFilesPlaceholderBeeps) {
  source.AddSubdirectory("C:\\", "EMPTY");
  source.SetCurrent("C:\\EMPTY");
  list.SetMask("*.ARJ");
  list.SetAttributes(attr::kReadOnly | attr::kArchive);  // no subdirectories, not even ".."
  console.PushKeys({keys::kEnter, keys::kEnter});
  RunUntilWaiting();
  EXPECT_EQ(console.tones().size(), 2u);
  EXPECT_EQ(ShownEntry(0, 0), "No Files" + std::string(7, ' '));
  EXPECT_EQ(shown(16, 10).attr, 79);
  EXPECT_EQ(console.ShownText(16, 64, 18), "             No matching files found             ");
  EXPECT_EQ(list.HighlightedPath(), "");
}

// The run returns the cursor, the pointer and the double-click wait by itself, but the window and
// the toolkit memory in use stay until RemoveWindow. Whoever runs a list must therefore also
// remove it to get the old cells back and the heap down to 0.
TEST_F(DirListScreenTest, RunPutsBackCursorPointerAndDoubleClickWaitAndKeepsTheWindowUntilRemoved) {
  Fill(console.video(), 176, 7);
  auto before = console.video().cells();
  console.SetCursor(5, 6);
  console.SetCursorShape(console::CursorShape::HalfBlock);
  tk.keys.SetDoubleClickMs(120);
  console.PushKey(keys::kEsc);
  list.Run();
  EXPECT_EQ(console.cursor(), (console::CursorState{5, 6, console::CursorShape::HalfBlock}));
  EXPECT_FALSE(console.pointer_visible());
  EXPECT_EQ(tk.keys.double_click_ms(), 120);
  EXPECT_EQ(console.cursor(), (console::CursorState{5, 6, console::CursorShape::HalfBlock}));
  EXPECT_EQ(console.video().at(16, 10).ch, 'Z');  // the window stays until removed
  EXPECT_GT(tk.heap.used(), 0u);
  list.RemoveWindow();
  EXPECT_EQ(console.video().cells(), before);
  EXPECT_EQ(tk.heap.used(), 0u);
}

TEST_F(DirListScreenTest, ThePointerShowsWhileTheListWaits) {
  console.PushKey(keys::kDown);
  RunUntilWaiting();
  EXPECT_TRUE(console.pointer_shown_while_waiting);
  // This run ended by an exception, so the restoring has to happen on that way out as well, not
  // just on a normal return.
  EXPECT_FALSE(console.pointer_visible());  // put back as the run ended
  EXPECT_EQ(tk.keys.double_click_ms(), 0);
}

// The reader sounds one click for each key it hands out, so three keys must give three tones; a
// key fetched from the console directly would lack its own.
TEST_F(DirListScreenTest, EveryKeyIsReadThroughTheKeyReaderAndClicks) {
  tk.keys.SetClick(true);
  console.PushKeys({keys::kDown, keys::kRight, keys::kEsc});
  list.Run();
  ASSERT_EQ(console.tones().size(), 3u);
  for (const auto& t : console.tones()) EXPECT_EQ(t.tone, (console::Tone{50, 5}));
}

// A single click: the press, its release, then a pause longer than the
// double-click wait.
void SingleClick(console::HeadlessConsole& c, int col, int row) {
  c.Click(col, row);
  c.PushPause(400);
}
// The pause of 200 falls within the list's double-click wait, the 400 of a single click beyond it.
// A wait changed to lie outside these two would turn one kind of click into the other.
void DoubleClick(console::HeadlessConsole& c, int col, int row) {
  c.Click(col, row);
  c.PushPause(200);
  c.Click(col, row);
}

TEST_F(DirListScreenTest, ASingleClickOnAFileHighlightsItWithoutEndingTheRun) {
  SingleClick(console, 20, 12);  // A.ZIP
  RunUntilWaiting();
  EXPECT_EQ(shown(16, 12).attr, 79);
  EXPECT_EQ(shown(16, 10).attr, 31);
}

// The run ends with the double-click code, not with Enter, so callers have to take both as a
// choice.
TEST_F(DirListScreenTest, ADoubleClickOnAFileChoosesIt) {
  DoubleClick(console, 25, 11);  // M.ZIP
  EXPECT_EQ(list.Run(), keys::kLeftDoubleClick);
  EXPECT_EQ(list.HighlightedPath(), "C:\\FILES\\M.ZIP");
}

TEST_F(DirListScreenTest, TwoClicksFurtherApartThanTheWaitAreTwoSingleClicks) {
  SingleClick(console, 25, 11);
  SingleClick(console, 25, 11);
  RunUntilWaiting();
  EXPECT_EQ(shown(16, 11).attr, 79);
}

TEST_F(DirListScreenTest, ASingleOrDoubleClickOnASubdirectoryEntersIt) {
  SingleClick(console, 16, 14);  // SRC
  RunUntilWaiting();
  EXPECT_EQ(source.CurrentDirectory(), "C:\\FILES\\SRC");

  // The two clicks must count as one. Taken separately, the second would land on the ".." of
  // C:\FILES, which stands in the same row 10, and lead on to the root.
  DoubleClick(console, 16, 10);  // ".." in SRC
  RunUntilWaiting();
  EXPECT_EQ(source.CurrentDirectory(), "C:\\FILES");
}

// The zoom mark is clicked first, so the run has to go on past it to reach the close mark and
// return Esc.
TEST_F(DirListScreenTest, TheCloseMarkLeavesLikeEscAndTheZoomMarkDoesNothing) {
  SingleClick(console, 62, 9);
  SingleClick(console, 18, 9);
  EXPECT_EQ(list.Run(), keys::kEsc);
  EXPECT_TRUE(console.tones().empty());
}

// Six entries fill rows 10 to 15, so row 16 is free. Column 40 lies in the second entry column,
// where row 12 would be entry 7 + 2 = 9, past the end.
TEST_F(DirListScreenTest, ClicksOnEmptyCellsAndOutsideTheWindowDoNothing) {
  SingleClick(console, 16, 16);  // below DOCS
  SingleClick(console, 40, 12);
  SingleClick(console, 5, 5);
  SingleClick(console, 30, 18);  // the detail line
  RunUntilWaiting();
  EXPECT_EQ(shown(16, 10).attr, 79);
  EXPECT_EQ(source.CurrentDirectory(), "C:\\FILES");
}

class DirListLongTest : public DirListScreenTest {
 protected:
  void SetUp() override {
    // The base has to go first, because its current directory, attributes and order are replaced
    // below. With files only, no ".." shifts the places and entry i is F(100 + i).
    DirListScreenTest::SetUp();
    source.AddDirectory("C:\\MANY");
    for (int i = 0; i < 60; ++i) source.Add("C:\\MANY", "F" + std::to_string(100 + i) + ".ZIP");
    source.SetCurrent("C:\\MANY");
    list.SetAttributes(attr::kReadOnly | attr::kArchive);  // files only: no ".."
    list.SortByExtensionThenName(true);
  }
  // The highlighted entry's name as shown, found on the screen.
  std::string Highlighted() const {
    // Searching the whole columns is enough, since an entry highlighted in the part column is
    // scrolled into a whole one. Seven cells are read, so F102.ZIP comes back as "F102.ZI".
    for (int col = 16; col <= 46; col += 15)
      for (int row = 10; row <= 16; ++row)
        if (shown(col, row).attr == 79) return console.ShownText(col, col + 6, row);
    return "";
  }
};

TEST_F(DirListLongTest, ThePartColumnShowsTheFirstFourCharactersOfTheNextEntries) {
  RunUntilWaiting();
  EXPECT_EQ(console.ShownText(61, 64, 10), "F121");
  EXPECT_EQ(console.ShownText(61, 64, 16), "F127");
  EXPECT_EQ(console.ShownText(46, 52, 16), "F120.ZI");
}

TEST_F(DirListLongTest, ScrollBarClicksMoveThroughTheList) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> clicks;
    std::string highlighted;
  };
  // The right bar has its arrows in rows 10 and 18, the bottom bar in columns 16 and 64, with the
  // tracks between them. Every case counts from F100, because each run begins at the first entry
  // again: two right arrows give entry 14, and a left arrow after them entry 7.
  for (const Case& c : std::vector<Case>{{"DownArrowByOne", {{65, 18}, {65, 18}}, "F102.ZI"},
                                         {"UpArrowBack", {{65, 18}, {65, 18}, {65, 10}}, "F101.ZI"},
                                         {"RightArrowByAColumn", {{64, 19}, {64, 19}}, "F114.ZI"},
                                         {"LeftArrowBack", {{64, 19}, {64, 19}, {16, 19}}, "F107.ZI"},
                                         {"LastTrackCellOfTheRightBar", {{65, 17}}, "F159.ZI"},
                                         {"FirstTrackCellOfTheBottomBar", {{65, 17}, {17, 19}}, "F100.ZI"},
                                         // Cell 23 of 47: the first position whose slider stands there, 30 of 60.
                                         {"MiddleOfTheBottomBar", {{40, 19}}, "F129.ZI"}}) {
    for (auto [col, row] : c.clicks) SingleClick(console, col, row);
    RunUntilWaiting();
    EXPECT_EQ(Highlighted(), c.highlighted) << c.name;
  }
}

// The last page starts at 60 - 21 = 39, so its third column ends with entry 59. The part column
// would begin at 60, past the end, and stays blank in the body's colour.
TEST_F(DirListLongTest, ScrollBarsShowTheHighlightedPlaceAmongAllEntries) {
  console.PushKey(keys::kCtrlPgDn);
  RunUntilWaiting();
  EXPECT_EQ(shown(65, 17).ch, 8);
  EXPECT_EQ(shown(63, 19).ch, 8);
  EXPECT_EQ(shown(65, 11).ch, 176);
  // The last page ends with the last entry in the third column's last row.
  EXPECT_EQ(console.ShownText(46, 52, 16), "F159.ZI");
  EXPECT_EQ(shown(61, 10), (Cell{' ', 31}));
}

// Row 12 of the part column is entry 21 + 2 = 23. Scrolling by one column of seven brings F107 to
// the top.
TEST_F(DirListLongTest, AClickInThePartColumnScrollsItIntoView) {
  SingleClick(console, 62, 12);  // F123
  RunUntilWaiting();
  EXPECT_EQ(Highlighted(), "F123.ZI");
  EXPECT_EQ(console.ShownText(16, 19, 10), "F107");
}

class DirListMonochromeTest : public DirListScreenTest {
 protected:
  DirListMonochromeTest() : DirListScreenTest(false) {}
};

// The pointers take the first and last of the 15 cells, so the name moves one cell to the right.
// The colours given in SetUp do not show: the highlight is 15, and the other cells checked, the
// ".." in row 13 too, are 7.
TEST_F(DirListMonochromeTest, TheHighlightIsFramedByPointersInTheToolkitsOwnAttributes) {
  console.PushKey(keys::kDown);
  RunUntilWaiting();
  // The escape \x10 ends here only because M is no hexadecimal digit; in front of A.ZIP the
  // literal would have to be split.
  EXPECT_EQ(console.ShownText(16, 30, 11), "\x10M.ZIP        \x11");
  for (int c = 16; c <= 30; ++c) EXPECT_EQ(shown(c, 11).attr, 15) << c;
  EXPECT_EQ(ShownEntry(0, 0), "Z.ZIP" + std::string(10, ' '));
  EXPECT_EQ(shown(16, 10).attr, 7);
  EXPECT_EQ(shown(16, 13).attr, 7);
  EXPECT_EQ(shown(40, 14), (Cell{' ', 7}));
  // The cursor is left as it was on a monochrome display.
  EXPECT_NE(console.shown_cursor().shape, console::CursorShape::Hidden);
}

}  // namespace
}  // namespace quelt::toolkit
