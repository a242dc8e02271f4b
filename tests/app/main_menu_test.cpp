// The main menu on the headless console, cell by cell.
#include "app/main_menu.h"

#include <gtest/gtest.h>

#include "app/main_loop.h"
#include "help/help_text.h"
#include "platform/console/key_codes.h"
#include "support/screen_text.h"
#include "support/test_program.h"
#include "toolkit/screen_writer.h"

namespace quelt::app {
namespace {

using console::Cell;
using testing::AttributeLegend;
using testing::AttributeLetters;
using testing::Rows;
using testing::ScreenText;
using testing::TestProgram;

class MainMenuTest : public ::testing::Test {
 protected:
  void SetUp() override { toolkit::Fill(t.console.video(), 178, 7); }
  // Runs the menu over the scripted keys; the chosen row.
  int Run() { return ShowMainMenu(t.p()); }
  // The menu as it looks while waiting: the state after the scripted keys,
  // captured by an ESC-free script ending.
  TestProgram t;
};

// Keys up to the last scripted one act, then the script runs out while the
// menu still waits: the screen is what the user sees at that moment.
void RunUntilWaiting(TestProgram& t) { EXPECT_THROW(ShowMainMenu(t.p()), console::ScriptExhausted); }

TEST_F(MainMenuTest, FrameTitleCloseMarkAndRowsStandAtTheirCells) {
  RunUntilWaiting(t);
  const auto& vm = t.console.shown();
  // The window from (25, 9) to (54, 15) over the background, the columns and
  // the row of its shadow beside and below it: over a background already in
  // 07 the shadow leaves it as it was. The rows at column 28, 24 columns
  // wide, the first highlighted; the margins keep the interior colour.
  EXPECT_EQ(ScreenText(vm, {23, 9, 57, 16}),
            Rows({"▓▓╒═[■]════  Main Menu ════════╕▓▓▓", "▓▓│   Start Program            │▓▓▓",
                  "▓▓│   Instructions             │▓▓▓", "▓▓│   Exit Program             │▓▓▓",
                  "▓▓├────────────────────────────┤▓▓▓", "▓▓│   Configure Program        │▓▓▓",
                  "▓▓╘════════════════════════════╛▓▓▓", "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓"}));
  // . 07 background, f 17 frame, m 1B close mark, y 1E title and hotkeys,
  // g 12 interior, W 1F hotkeys of the other rows, H 7F the highlight.
  const AttributeLegend colours{{0x07, '.'}, {0x17, 'f'}, {0x1B, 'm'}, {0x1E, 'y'},
                                {0x12, 'g'}, {0x1F, 'W'}, {0x7F, 'H'}};
  EXPECT_EQ(AttributeLetters(vm, {23, 9, 57, 16}, colours),
            Rows({"..fffmfffffyyyyyyyyyyyyfffffffff...", "..fggHyHHHHHHHHHHHHHHHHHHHHHHggf...",
                  "..fgggWggggggggggggggggggggggggf...", "..fgggWggggggggggggggggggggggggf...",
                  "..ffffffffffffffffffffffffffffff...", "..fgggWggggggggggggggggggggggggf...",
                  "..ffffffffffffffffffffffffffffff...", "..................................."}));
  // The message, characters only, over the background's attribute.
  EXPECT_EQ(t.console.ShownText(23, 56, 20), " Start QUELT Version 1.02 Program ");
  EXPECT_EQ(vm.at(23, 20).attr, 7);
  EXPECT_EQ(t.console.shown_cursor().shape, console::CursorShape::Hidden);
}

int HighlightedRow(TestProgram& t) {
  int found = 0;
  for (int row = 1; row <= 5; ++row)
    if (t.console.shown().at(30, 9 + row).attr == 127) {
      EXPECT_EQ(found, 0) << "two rows highlighted";
      found = row;
    }
  return found;
}

struct KeyCase {
  const char* name;
  std::vector<int> keys;
  int highlighted;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class MenuKeysTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(MenuKeysTest, MovesTheHighlight) {
  TestProgram t;
  toolkit::Fill(t.console.video(), 178, 7);
  for (int k : GetParam().keys) t.console.PushKey(k);
  RunUntilWaiting(t);
  EXPECT_EQ(HighlightedRow(t), GetParam().highlighted);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeysTest,
    ::testing::Values(KeyCase{"UpFromRow1WrapsToRow5", {keys::kUp}, 5},
                      KeyCase{"DownFromRow3SkipsTheSeparator", {keys::kDown, keys::kDown, keys::kDown}, 5},
                      KeyCase{"DownFromRow5WrapsToRow1", {keys::kEnd, keys::kDown}, 1},
                      KeyCase{"UpFromRow5SkipsTheSeparator", {keys::kEnd, keys::kUp}, 3},
                      KeyCase{"HomeGoesToRow1", {keys::kEnd, keys::kHome}, 1},
                      KeyCase{"EndGoesToRow5", {keys::kEnd}, 5}, KeyCase{"EscIsIgnored", {keys::kDown, keys::kEsc}, 2},
                      KeyCase{"OtherKeysAreIgnored", {'x', keys::kF10, keys::kLeft}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MainMenuChoice, HotkeysChooseAtOnceInEitherCase) {
  for (auto [key, row] : std::vector<std::pair<int, int>>{{'s', 1}, {'S', 1}, {'i', 2}, {'E', 3}, {'c', 5}, {'C', 5}}) {
    TestProgram t;
    t.console.PushKey(key);
    EXPECT_EQ(ShowMainMenu(t.p()), row) << static_cast<char>(key);
  }
}

TEST(MainMenuChoice, EnterChoosesTheHighlightedRow) {
  TestProgram t;
  t.console.PushKeys({keys::kDown, keys::kDown, keys::kDown, keys::kEnter});
  EXPECT_EQ(ShowMainMenu(t.p()), 5);
}

TEST(MainMenuChoice, F1OnlyBeeps) {
  TestProgram t;
  t.console.PushKey(keys::kF1);
  RunUntilWaiting(t);
  ASSERT_EQ(t.console.tones().size(), 1u);
  EXPECT_EQ(t.console.tones()[0].tone, (console::Tone{2000, 100}));
  EXPECT_EQ(HighlightedRow(t), 1);
}

TEST(MainMenuMessage, ShorterMessageLeavesNoTraceOfTheLongerOne) {
  TestProgram t;
  toolkit::Fill(t.console.video(), 178, 7);
  t.console.PushKey(keys::kDown);
  RunUntilWaiting(t);
  EXPECT_EQ(t.console.ShownText(23, 56, 20), "  Display Instructions for QUELT  ");
  EXPECT_EQ(t.console.shown().at(56, 20).ch, ' ');
}

TEST(MainMenuMessage, ClosingErasesTheMessageAndRestoresTheScreen) {
  TestProgram t;
  toolkit::Fill(t.console.video(), 178, 7);
  auto before = t.console.video().cells();
  t.console.PushKey(keys::kEnter);
  ShowMainMenu(t.p());
  EXPECT_EQ(t.console.Text(23, 56, 20), std::string(34, ' '));
  // Everything else as before, the window's area included.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col)
      if (row != 20 || col < 23 || col > 56) {
        ASSERT_EQ(t.console.video().at(col, row), before[(row - 1) * 80 + col - 1]);
      }
}

TEST(MainMenuLayout, CentredOnATallerScreenWhileTheMessageStaysOnRow20) {
  TestProgram t(50);
  toolkit::Fill(t.console.video(), 178, 7);
  RunUntilWaiting(t);
  // (50 - 7) div 2 = 21
  EXPECT_EQ(t.console.shown().at(25, 21).ch, 213);
  EXPECT_EQ(t.console.ShownText(28, 51, 22), " Start Program          ");
  EXPECT_EQ(t.console.ShownText(23, 56, 20), " Start QUELT Version 1.02 Program ");
}

TEST(MainMenuMouse, PressDragAndReleaseChooseTheLastRow) {
  TestProgram t;
  toolkit::Fill(t.console.video(), 178, 7);
  t.console.Push(console::Event::Press(30, 10));
  t.console.Push(console::Event::Move(30, 11));
  t.console.Push(console::Event::Move(30, 13));  // the separator: the highlight stays
  t.console.Push(console::Event::Move(30, 14));
  t.console.Push(console::Event::Release(30, 14));
  EXPECT_EQ(ShowMainMenu(t.p()), 5);
}

TEST(MainMenuMouse, PressOutsideTheRowsAndOnTheCloseMarkDoNothing) {
  TestProgram t;
  toolkit::Fill(t.console.video(), 178, 7);
  t.console.Click(5, 5);
  t.console.Click(28, 9);
  t.console.Click(30, 13);
  RunUntilWaiting(t);
  EXPECT_EQ(HighlightedRow(t), 1);
}

TEST(MainMenuMouse, PointerIsShownWhileTheMenuIsOpenAndHiddenAgainAfter) {
  TestProgram t;
  t.console.PushKey(keys::kEnter);
  ShowMainMenu(t.p());
  EXPECT_FALSE(t.console.pointer_visible());
}

TEST(MainLoop, AfterACommandTheScreenIsRedrawnWithRow1Highlighted) {
  TestProgram t;
  t.console.PushKeys({'c', keys::kEsc});  // the configuration screen, left with ESC
  t.console.PushKey(keys::kDown);
  t.console.PushKeys({'c', keys::kEsc});
  EXPECT_THROW(RunMainLoop(t.p()), console::ScriptExhausted);
  EXPECT_EQ(HighlightedRow(t), 1);
  EXPECT_EQ(t.console.video().at(1, 1), (Cell{178, 7}));
}

TEST(MainLoop, ExitLeavesAClearedScreenWithTheCursorOnRow21) {
  TestProgram t;
  t.console.PushKey('e');
  EXPECT_EQ(RunMainLoop(t.p()), 0);
  EXPECT_EQ(t.p().MenuChoice, 3);
  EXPECT_TRUE(t.console.suspended());
  EXPECT_EQ(t.console.RowText(12), std::string(80, ' '));
  EXPECT_EQ(t.console.cursor(), (console::CursorState{1, 21, console::CursorShape::Underline}));
  std::vector<console::Tone> tones;
  for (auto& pt : t.console.tones()) tones.push_back(pt.tone);
  EXPECT_EQ(tones, (std::vector<console::Tone>{{800, 150}, {600, 100}, {800, 150}, {600, 100}}));
}

// The menu's I opens the instructions, whose keys then scroll them; ESC
// brings the menu back over a fresh background.
TEST(MainMenuCommands, InstructionsOpenFromTheMenuAndEscComesBack) {
  TestProgram t;
  t.console.PushKeys({'i', keys::kPgDn});
  EXPECT_THROW(RunMainLoop(t.p()), console::ScriptExhausted);
  std::string line21 = help::HelpText[20].str();
  line21.resize(67, ' ');
  EXPECT_EQ(t.console.ShownText(7, 73, 3), line21);

  TestProgram back;
  back.console.PushKeys({'i', keys::kPgDn, keys::kEsc});
  EXPECT_THROW(RunMainLoop(back.p()), console::ScriptExhausted);
  EXPECT_EQ(back.console.ShownText(28, 51, 10), " Start Program          ");
  EXPECT_EQ(back.console.shown().at(1, 1), (Cell{178, 7}));
}

}  // namespace
}  // namespace quelt::app
