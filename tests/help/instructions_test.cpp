// The instructions viewer on the headless console, cell by cell.
#include "help/instructions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help/help_text.h"
#include "platform/console/key_codes.h"
#include "platform/base/program_end.h"
#include "support/screen_text.h"
#include "support/test_program.h"

namespace quelt::help {
namespace {

using console::Cell;
using console::Event;
using console::VideoMemory;
using testing::AttributeLegend;
using testing::AttributeLetters;
using testing::Rows;
using testing::ScreenText;
using testing::TestProgram;

// Character 176 in attribute 0F, which the tests expect wherever neither the window nor its shadow
// reaches.
constexpr Cell kPattern{176, 15};

// Runs the viewer over the scripted keys until the script runs out while it
// still waits; the screen it showed then is in console.shown().
void RunUntilWaiting(TestProgram& t) { EXPECT_THROW(ShowInstructions(t.p()), console::ScriptExhausted); }

// The 67 interior columns of the row showing `line` (blank past the text).
std::string ShownLine(int line) {
  std::string s = line <= kHelpLineCount ? HelpText[static_cast<std::size_t>(line - 1)].str() : "";
  s.resize(67, ' ');
  return s;
}

// Columns and rows count from 1 and both ends are included, so c1 + 1 to c1 + 67 yields 67
// characters.
std::string CellsText(const VideoMemory& vm, int c1, int c2, int row) {
  std::string s;
  for (int c = c1; c <= c2; ++c) s += static_cast<char>(vm.at(c, row).ch);
  return s;
}

// The slider's track cell for a first line shown, as the window promises it.
int SliderRowFor(int top) {
  // The track has 18 cells, offsets 0 to 17. Top 21 gives 21 * 18 / 43 = 8, hence row 12. Top 43
  // would give 18, one cell past the track, so it is pinned to 17.
  int p = top == 1 ? 0 : top == 43 ? 17 : top * 18 / 43;
  return 4 + p;
}

// The text and the scroll bar of a window whose frame starts at (c1, r1).
void ExpectView(const VideoMemory& vm, int top, int c1 = 6, int r1 = 2) {
  // Rows r1 + 1 to r1 + 20 hold the text. A failed ASSERT leaves only this helper, so the calling
  // test goes on with its remaining checks.
  for (int i = 0; i < 20; ++i) {
    int row = r1 + 1 + i;
    ASSERT_EQ(CellsText(vm, c1 + 1, c1 + 67, row), ShownLine(top + i)) << "top " << top << " row " << row;
    for (int c = c1 + 1; c <= c1 + 67; ++c) ASSERT_EQ(vm.at(c, row).attr, 27) << c << "," << row;
  }
  // The scroll bar replaces the right side of the frame. A frame starting at column 6 has it in
  // column 74, with the arrows in rows 3 and 22.
  int bar = c1 + 68;
  EXPECT_EQ(vm.at(bar, r1 + 1), (Cell{24, 23}));
  EXPECT_EQ(vm.at(bar, r1 + 20), (Cell{25, 23}));
  // SliderRowFor answers for a frame starting at row 2, so the row is shifted by the difference.
  // Top 2 in a frame at row 3 gives 4 - 2 + 3 = 5.
  int slider = SliderRowFor(top) - 2 + r1;
  for (int row = r1 + 2; row <= r1 + 19; ++row)
    EXPECT_EQ(vm.at(bar, row), (Cell{static_cast<std::uint8_t>(row == slider ? 8 : 176), 23})) << "row " << row;
}

void ExpectPatternEverywhere(const VideoMemory& vm) {
  for (int row = 1; row <= vm.rows(); ++row)
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(vm.at(col, row), kPattern) << col << "," << row;
}

TEST(Instructions, OpensOnLines1To20InItsFrameWithTitleCloseMarkAndShadow) {
  TestProgram t;
  RunUntilWaiting(t);
  const VideoMemory& vm = t.console.shown();
  ExpectView(vm, 1);
  // The frame, a double line in 17, with the close mark and the title on its
  // top row; the shadow recolours the pattern to 07 and keeps its
  // characters, and the pattern around it stays as it was.
  EXPECT_EQ(ScreenText(vm, {1, 1, 80, 2}),
            Rows({"░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░╔═[■]══════════════QUELT Version 1.02 Instructions══════════════════╗░░░░░░"}));
  // . 0F pattern, s 07 shadow, f 17 frame and scroll bar, y 1E close mark,
  // W 1F title, t 1B text.
  const AttributeLegend colours{{0x0F, '.'}, {0x07, 's'}, {0x17, 'f'}, {0x1E, 'y'}, {0x1B, 't'}, {0x1F, 'W'}};
  // Only the mark in column 9 is 1E; the brackets on both sides keep the frame's colour.
  EXPECT_EQ(AttributeLetters(vm, {1, 1, 80, 2}, colours),
            Rows({"................................................................................",
                  ".....fffyfffffffffffffffWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWfffffffffffffffffff......"}));
  EXPECT_EQ(vm.at(6, 12), (Cell{186, 23}));
  // The right edge with the scroll bar, and the shadow beside the window.
  EXPECT_EQ(ScreenText(vm, {73, 2, 78, 24}),
            Rows({"═╗░░░░", " ↑░░░░", " ◘░░░░", " ░░░░░", " ░░░░░", " ░░░░░", " ░░░░░", " ░░░░░",
                  " ░░░░░", " ░░░░░", " ░░░░░", " ░░░░░", " ░░░░░", " ░░░░░", " ░░░░░", " ░░░░░",
                  " ░░░░░", " ░░░░░", " ░░░░░", " ░░░░░", " ↓░░░░", "═╝░░░░", "░░░░░░"}));
  // The shadow beside the window is two columns wide, 75 and 76, and starts one row below the top
  // edge, so row 2 still shows the plain pattern.
  EXPECT_EQ(AttributeLetters(vm, {73, 2, 78, 24}, colours),
            Rows({"ff....", "tfss..", "tfss..", "tfss..", "tfss..", "tfss..", "tfss..", "tfss..",
                  "tfss..", "tfss..", "tfss..", "tfss..", "tfss..", "tfss..", "tfss..", "tfss..",
                  "tfss..", "tfss..", "tfss..", "tfss..", "tfss..", "ffss..", "ssss.."}));
  // The bottom edge, the shadow below it, and the pattern's last row.
  EXPECT_EQ(ScreenText(vm, {1, 23, 80, 25}),
            Rows({"░░░░░╚═══════════════════════════════════════════════════════════════════╝░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                  "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░"}));
  // The shadow's bottom row starts two columns in from the left edge, at column 8, and ends at
  // column 76 under the side shadow.
  EXPECT_EQ(AttributeLetters(vm, {1, 23, 80, 25}, colours),
            Rows({".....fffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffss....",
                  ".......sssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssssss....",
                  "................................................................................"}));
  EXPECT_EQ(t.console.shown_cursor().shape, console::CursorShape::Hidden);
}

// The name also becomes the test's name, so it must be unique in the suite and made of characters
// that a test name allows.
struct ScrollCase {
  const char* name;
  std::vector<int> keys;
  int top;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }
};

class InstructionsScrollTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(InstructionsScrollTest, ShowsTheLinesFromTheNewTop) {
  TestProgram t;
  for (int k : GetParam().keys) t.console.PushKey(k);
  RunUntilWaiting(t);
  ExpectView(t.console.shown(), GetParam().top);
}

// `then` follows the repeated keys, and calls can be nested: Repeat(kUp, 4, Repeat(kLeft, 9))
// gives four Ups and then nine Lefts.
std::vector<int> Repeat(int key, int times, std::vector<int> then = {}) {
  std::vector<int> keys(static_cast<std::size_t>(times), key);
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

using namespace keys;
INSTANTIATE_TEST_SUITE_P(
    Keys, InstructionsScrollTest,
    ::testing::Values(
        ScrollCase{"DownOnce", {kDown}, 2}, ScrollCase{"Down42LeavesLine43AloneOnTop", Repeat(kDown, 42), 43},
        ScrollCase{"Down43DoesNoMore", Repeat(kDown, 43), 43}, ScrollCase{"UpAtTheTopDoesNothing", {kUp}, 1},
        ScrollCase{"DownDownUp", {kDown, kDown, kUp}, 2}, ScrollCase{"PgDnOnce", {kPgDn}, 21},
        ScrollCase{"PgDnTwice", {kPgDn, kPgDn}, 41},
        ScrollCase{"PgDnThriceStopsOnceLine43IsInView", {kPgDn, kPgDn, kPgDn}, 41},
        ScrollCase{"PgDnWithLine43InViewDoesNothing", Repeat(kDown, 30, {kPgDn}), 31},
        ScrollCase{"PgDnFrom23GoesTo43", Repeat(kDown, 22, {kPgDn}), 43},
        ScrollCase{"CtrlPgDnFrom41GoesBackTo24", {kPgDn, kPgDn, kCtrlPgDn}, 24},
        ScrollCase{"CtrlPgDnFromTheTop", {kCtrlPgDn}, 24}, ScrollCase{"CtrlPgDnTwiceStays", {kCtrlPgDn, kCtrlPgDn}, 24},
        ScrollCase{"PgUpNotBelow1", Repeat(kDown, 5, {kPgUp}), 1}, ScrollCase{"PgUpFrom41", {kPgDn, kPgDn, kPgUp}, 21},
        ScrollCase{"CtrlPgUpGoesToTheTop", {kPgDn, kPgDn, kCtrlPgUp}, 1},
        ScrollCase{"OtherKeysAreIgnored", {kDown, 'x', kEnter, kTab, kF1, kRightClick}, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Instructions, SidewaysAndZoomKeysChangeNothing) {
  // Three Downs come first so that the view is at neither end. The whole screens are then
  // compared, frame and shadow included, so a moved or resized window would fail as well as
  // scrolled text.
  for (int key : {kLeft, kRight, kHome, kEnd, kF5, kAltF5}) {
    TestProgram before;
    before.console.PushKeys({kDown, kDown, kDown});
    RunUntilWaiting(before);
    TestProgram after;
    after.console.PushKeys({kDown, kDown, kDown, key, key});
    RunUntilWaiting(after);
    EXPECT_EQ(after.console.shown().cells(), before.console.shown().cells()) << "key " << key;
  }
}

TEST(Instructions, ClickOnTrackCellSetsTheTopByItsRule) {
  // The top is k * 43 / 18 rounded down, except that cell 1 gives 1 and not 2. Cell 3 gives 129 /
  // 18 = 7, and 7 * 18 / 43 = 2 puts the slider back in the third cell, the one clicked.
  const std::pair<int, int> cases[] = {{1, 1},   {2, 4},   {3, 7},   {4, 9},   {5, 11},  {6, 14},
                                       {7, 16},  {8, 19},  {9, 21},  {10, 23}, {11, 26}, {12, 28},
                                       {13, 31}, {14, 33}, {15, 35}, {16, 38}, {17, 40}, {18, 43}};
  for (auto [k, top] : cases) {
    TestProgram t;
    t.console.PushKeys({kDown, kDown});  // cell 1 must bring the top back to 1
    // Track cell 1 is row 4 and cell 18 is row 21, between the two arrows.
    t.console.Click(74, 3 + k);
    RunUntilWaiting(t);
    SCOPED_TRACE("track cell " + std::to_string(k));
    ExpectView(t.console.shown(), top);
  }
}

TEST(Instructions, ClicksOnTheArrowsScrollByALine) {
  TestProgram t;
  // Three clicks on the lower arrow bring the top to 4, and one on the upper arrow takes it back
  // to 3.
  t.console.Click(74, 22).Click(74, 22).Click(74, 22).Click(74, 3);
  RunUntilWaiting(t);
  ExpectView(t.console.shown(), 3);
}

TEST(Instructions, ClicksBesideTheCloseMarkOrInsideTheTextDoNothing) {
  TestProgram t;
  t.console.PushKey(kDown);
  // These hit the two brackets, the text and the pattern outside the window. Had one of them
  // closed the viewer, ShowInstructions would return and RunUntilWaiting would report the missing
  // exception.
  t.console.Click(8, 2).Click(10, 2).Click(40, 10).Click(5, 5);
  RunUntilWaiting(t);
  ExpectView(t.console.shown(), 2);
}

TEST(Instructions, EscF10AndTheCloseMarkRestoreThePatternAndTheCursor) {
  struct Case {
    const char* name;
    std::vector<Event> events;
  };
  const Case cases[] = {
      {"Esc", {Event::KeyCode(kPgDn), Event::KeyCode(kEsc)}},
      {"F10", {Event::KeyCode(kDown), Event::KeyCode(kF10)}},
      {"CloseMark", {Event::Press(9, 2), Event::Release(9, 2)}},
  };
  for (const Case& c : cases) {
    TestProgram t;
    // A position and shape set beforehand, so the check shows that this very state comes back and
    // not some default.
    t.console.SetCursorState({12, 7, console::CursorShape::HalfBlock});
    for (const Event& e : c.events) t.console.Push(e);
    // Called directly, since the viewer must return here by itself; running out of script would
    // throw and fail the test.
    ShowInstructions(t.p());
    SCOPED_TRACE(c.name);
    ExpectPatternEverywhere(t.console.video());
    EXPECT_EQ(t.console.cursor(), (console::CursorState{12, 7, console::CursorShape::HalfBlock}));
    EXPECT_FALSE(t.console.pointer_visible());
    // Nothing the window took from the toolkit's heap may remain allocated after it closes.
    EXPECT_EQ(t.p().toolkit.heap.used(), 0u);
  }
}

TEST(Instructions, EachCallStartsAgainAtLine1) {
  TestProgram t;
  // Both calls share one program, so a top of 21 remembered from the first would show in the
  // second.
  t.console.PushKeys({kPgDn, kEsc});
  ShowInstructions(t.p());
  RunUntilWaiting(t);
  ExpectView(t.console.shown(), 1);
}

TEST(Instructions, OnAMonochromeDisplayTheCursorIsLeftWhereItWas) {
  TestProgram t(25, false);
  t.console.SetCursorState({3, 4, console::CursorShape::Underline});
  // The colour display hides the cursor while the viewer waits; here its position and its shape
  // must both stay as they were.
  RunUntilWaiting(t);
  EXPECT_EQ(t.console.shown_cursor(), (console::CursorState{3, 4, console::CursorShape::Underline}));
}

TEST(Instructions, AWindowWithoutMemoryEndsTheProgramWithTheWindowError) {
  TestProgram t;
  auto& heap = t.p().toolkit.heap;
  // Leaves 100 bytes, far less than the 71 * 23 * 2 = 3266 that the area under the window and its
  // shadow takes.
  ASSERT_TRUE(heap.Allocate(heap.capacity() - 100));
  try {
    ShowInstructions(t.p());
    FAIL() << "no window error";
  } catch (const ProgramEnd& end) {
    // The exit code is 0 even though the program ends on an error; the report alone carries the
    // failure.
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.report, "Window error: Not enough memory to create window");
  }
}

// Moving: the window's frame starts where Ctrl+F5 or a drag left it.

TEST(InstructionsMove, CtrlF5AndArrowsMoveTheWindowAndTheTextWithIt) {
  TestProgram t;
  t.console.PushKeys({kDown, kCtrlF5, kRight, kRight, kDown, kEnter});
  RunUntilWaiting(t);
  const VideoMemory& vm = t.console.shown();
  ExpectView(vm, 2, 8, 3);
  EXPECT_EQ(vm.at(8, 3), (Cell{201, 23}));
  // The frame spans 69 columns and 22 rows, so its last corner is at (8 + 68, 3 + 21).
  EXPECT_EQ(vm.at(76, 24), (Cell{188, 23}));
  EXPECT_EQ(CellsText(vm, 27, 57, 3), "QUELT Version 1.02 Instructions");
  EXPECT_EQ(vm.at(11, 3), (Cell{254, 30}));
  // The cells it left show the pattern again; its shadow moved along.
  for (int c = 1; c <= 80; ++c) EXPECT_EQ(vm.at(c, 2), kPattern) << c;
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(vm.at(6, row), kPattern) << row;
    EXPECT_EQ(vm.at(7, row), kPattern) << row;
  }
  // The shadow keeps its offsets from the new frame: the side begins one row down, and the bottom
  // row starts at column 10, leaving column 9 as pattern.
  EXPECT_EQ(vm.at(77, 4), (Cell{176, 7}));
  EXPECT_EQ(vm.at(78, 24), (Cell{176, 7}));
  EXPECT_EQ(vm.at(10, 25), (Cell{176, 7}));
  EXPECT_EQ(vm.at(9, 25), kPattern);
}

TEST(InstructionsMove, AfterEnterTheKeysScrollAgain) {
  TestProgram t;
  t.console.PushKeys({kCtrlF5, kLeft, kEnter, kDown, kDown});
  RunUntilWaiting(t);
  ExpectView(t.console.shown(), 3, 5, 2);
}

TEST(InstructionsMove, TheWindowNeverLeavesTheScreen) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    int c1, r1;
  };
  // Each list has more keys than the way to the edge needs. The limits come from the frame alone:
  // 80 - 68 = 12 and 25 - 21 = 4, where the shadow no longer fits on the screen.
  const Case cases[] = {
      {"TopLeft", Repeat(kUp, 4, Repeat(kLeft, 9)), 1, 1},
      {"BottomRight", Repeat(kDown, 6, Repeat(kRight, 12)), 12, 4},
  };
  for (const Case& c : cases) {
    TestProgram t;
    t.console.PushKey(kCtrlF5);
    for (int k : c.keys) t.console.PushKey(k);
    // No Enter is sent, so the script runs out during the move and the text must already be drawn
    // at the new place.
    RunUntilWaiting(t);
    SCOPED_TRACE(c.name);
    ExpectView(t.console.shown(), 1, c.c1, c.r1);
    EXPECT_EQ(t.console.shown().at(c.c1, c.r1), (Cell{201, 23}));
  }
}

TEST(InstructionsMove, EscEndsTheMoveAndTheViewerStaysOpen) {
  TestProgram t;
  // Esc keeps the column reached, 7, instead of putting the window back, and it does not close the
  // viewer: the Down after it scrolls.
  t.console.PushKeys({kCtrlF5, kRight, kEsc, kDown});
  RunUntilWaiting(t);
  ExpectView(t.console.shown(), 2, 7, 2);
}

TEST(InstructionsMove, DraggingTheTopEdgeMovesTheWindow) {
  TestProgram t;
  // The window follows the pointer's distance from the press: (40, 2) to (45, 4) is five columns
  // and two rows, taking the frame from (6, 2) to (11, 4).
  t.console.Push(Event::Press(40, 2)).Push(Event::Move(42, 3)).Push(Event::Move(45, 4)).Push(Event::Release(45, 4));
  t.console.PushKey(kDown);
  RunUntilWaiting(t);
  ExpectView(t.console.shown(), 2, 11, 4);
  EXPECT_EQ(t.console.shown().at(6, 2), kPattern);
}

TEST(InstructionsMove, ADragPastTheEdgeStopsAtIt) {
  TestProgram t;
  // The corner counts as part of the top edge, so a press there can start a drag.
  t.console.Push(Event::Press(6, 2)).Push(Event::Move(1, 1)).Push(Event::Release(1, 1));
  RunUntilWaiting(t);
  ExpectView(t.console.shown(), 1, 1, 1);
}

TEST(InstructionsMove, APressOnTheCloseMarkBracketsDoesNotDrag) {
  TestProgram t;
  // Column 8 is the bracket left of the mark. It lies on the top edge but neither starts a drag
  // nor closes the window.
  t.console.Push(Event::Press(8, 2)).Push(Event::Move(20, 8)).Push(Event::Release(20, 8));
  RunUntilWaiting(t);
  ExpectView(t.console.shown(), 1);
}

TEST(InstructionsMove, WithoutStorageForTheMoveTheSignalSoundsAndTheWindowStays) {
  TestProgram t;
  auto& heap = t.p().toolkit.heap;
  // Room for the window's saved area (71 x 23 cells) but not for a second.
  ASSERT_TRUE(heap.Allocate(heap.capacity() - 71 * 23 * 2 - 100));
  t.console.PushKeys({kCtrlF5, kRight, kDown});
  RunUntilWaiting(t);
  ExpectView(t.console.shown(), 2);
  // Only tones of the Attention kind are collected, in the order played, so other sounds do not
  // disturb the comparison.
  std::vector<console::Tone> attention;
  for (const auto& pt : t.console.tones())
    if (pt.kind == console::SoundKind::Attention) attention.push_back(pt.tone);
  EXPECT_EQ(attention, (std::vector<console::Tone>{{800, 150}, {600, 100}}));
}

}  // namespace
}  // namespace quelt::help
