// The text viewer: its scrolling rules as a unit, and the switchable parts of
// its window (horizontal scrolling and bar, zoom, resize) on the headless
// console.
#include "toolkit/text_viewer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/key_codes.h"
#include "support/test_toolkit.h"
#include "toolkit/text_viewer_state.h"

namespace quelt::toolkit {
namespace {

using console::Cell;
using testing::TestToolkit;
using namespace keys;

struct StateCase {
  const char* name;
  int lines, width, rows, columns;
  bool sideways;
  std::vector<int> keys;
  int top, left;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }
};

class TextViewerStateTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(TextViewerStateTest, KeysMoveTheView) {
  const StateCase& c = GetParam();
  TextViewerState s(c.lines, c.width, c.rows, c.columns);
  s.SetHorizontalScrolling(c.sideways);
  for (int k : c.keys) EXPECT_NE(s.OnKey(k), TextViewerState::KeyResult::Ignored) << k;
  EXPECT_EQ(s.top(), c.top);
  EXPECT_EQ(s.left(), c.left);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, TextViewerStateTest,
    ::testing::Values(
        // A text shorter than the view: nothing pages, Down still scrolls.
        StateCase{"ShortTextDoesNotPage", 3, 10, 5, 10, false, {kPgDn}, 1, 1},
        StateCase{"ShortTextLastPageIsTheTop", 3, 10, 5, 10, false, {kDown, kDown, kCtrlPgDn}, 1, 1},
        StateCase{"ShortTextDownStopsAtTheLastLine", 3, 10, 5, 10, false, {kDown, kDown, kDown, kDown}, 3, 1},
        // Exactly one page: the last line is in view at once.
        StateCase{"OnePageDoesNotPage", 5, 10, 5, 10, false, {kPgDn}, 1, 1},
        StateCase{"PgDnStopsOnceTheLastLineShows", 12, 10, 5, 10, false, {kPgDn, kPgDn, kPgDn}, 11, 1},
        StateCase{"CtrlPgDnFillsTheView", 12, 10, 5, 10, false, {kPgDn, kPgDn, kCtrlPgDn}, 8, 1},
        // Sideways only where switched on, and never past the lines' width.
        StateCase{"SidewaysOffKeepsColumn1", 3, 40, 5, 10, false, {kRight, kEnd}, 1, 1},
        StateCase{"RightScrollsAColumn", 3, 40, 5, 10, true, {kRight, kRight}, 1, 3},
        StateCase{"EndShowsTheLastColumns", 3, 40, 5, 10, true, {kEnd, kRight}, 1, 31},
        StateCase{"HomeAndLeftGoBack", 3, 40, 5, 10, true, {kEnd, kLeft, kHome, kLeft}, 1, 1},
        StateCase{"LinesNarrowerThanTheViewDoNotScroll", 3, 8, 5, 10, true, {kRight, kEnd}, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextViewerState, UnchangedViewsAreToldApartFromScrolls) {
  TextViewerState s(43, 65, 20, 67);
  EXPECT_EQ(s.OnKey(kUp), TextViewerState::KeyResult::Unchanged);
  EXPECT_EQ(s.OnKey(kDown), TextViewerState::KeyResult::Scrolled);
  EXPECT_EQ(s.OnKey(kF10), TextViewerState::KeyResult::Ignored);
  EXPECT_EQ(s.OnKey(kCtrlF5), TextViewerState::KeyResult::Ignored);
  EXPECT_TRUE(s.ToLastPage());
  EXPECT_FALSE(s.ToLastPage());
}

TEST(TextViewerState, TrackCellsMapFirstAndLastToTheEnds) {
  EXPECT_EQ(PositionOfTrackCell(1, 18, 43), 1);
  EXPECT_EQ(PositionOfTrackCell(18, 18, 43), 43);
  EXPECT_EQ(PositionOfTrackCell(9, 18, 43), 21);
  // A track longer than the text never gives a position outside it.
  for (int k = 1; k <= 10; ++k) {
    int v = PositionOfTrackCell(k, 10, 3);
    EXPECT_GE(v, 1);
    EXPECT_LE(v, 3);
  }
}

// A small viewer over ten numbered lines of 30 columns ("L1----...|") in a
// 16 x 6 frame: 14 columns and 4 rows inside.
class SmallViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill(t.console.video(), '.', 7);
    for (int i = 1; i <= 10; ++i) {
      std::string s = "L" + std::to_string(i);
      s.resize(29, '-');
      texts.push_back(s + "|");
    }
    for (const auto& s : texts) lines.push_back(s);
    window.frame = Rect{5, 3, 20, 8};
    window.title = "T";
    window.colours = TextViewerColours{23, 31, 27, 30, 23};
  }
  void RunUntilWaiting() {
    TextViewer v(t.toolkit, lines, 30, window);
    EXPECT_THROW(v.Run(), console::ScriptExhausted);
  }
  std::string Shown(int c1, int c2, int row) { return t.console.ShownText(c1, c2, row); }

  TestToolkit t;
  std::vector<std::string> texts;
  std::vector<std::string_view> lines;
  TextViewerWindow window;
};

TEST_F(SmallViewer, HorizontalScrollingAndBarFollowTheFirstColumn) {
  window.horizontal_scrolling = true;
  window.horizontal_scroll_bar = true;
  t.console.PushKeys({kEnd});
  RunUntilWaiting();
  // Interior 14 columns: End shows columns 17-30.
  EXPECT_EQ(Shown(6, 19, 4), std::string(13, '-') + "|");
  // The bottom edge holds the bar: arrows at 6 and 19, slider on the last cell.
  EXPECT_EQ(t.console.shown().at(6, 8), (Cell{27, 23}));
  EXPECT_EQ(t.console.shown().at(19, 8), (Cell{26, 23}));
  EXPECT_EQ(t.console.shown().at(18, 8), (Cell{8, 23}));
  EXPECT_EQ(t.console.shown().at(7, 8), (Cell{176, 23}));
}

TEST_F(SmallViewer, ClickOnTheHorizontalArrowScrollsAColumn) {
  window.horizontal_scrolling = true;
  window.horizontal_scroll_bar = true;
  t.console.Click(19, 8).Click(19, 8);
  RunUntilWaiting();
  EXPECT_EQ(Shown(6, 8, 4), "---");
}

TEST_F(SmallViewer, F5ZoomsToTheWholeScreenAndBack) {
  window.zooming = true;
  t.console.PushKey(kF5);
  RunUntilWaiting();
  EXPECT_EQ(t.console.shown().at(1, 1).ch, 218);
  EXPECT_EQ(t.console.shown().at(80, 25).ch, 217);
  EXPECT_EQ(Shown(2, 4, 11), "L10");  // 23 interior rows show all 10 lines
  EXPECT_EQ(t.console.shown().at(80, 24), (Cell{25, 23}));

  TestToolkit back;
  Fill(back.console.video(), '.', 7);
  back.console.PushKeys({kF5, kF5});
  TextViewer v(back.toolkit, lines, 30, window);
  EXPECT_THROW(v.Run(), console::ScriptExhausted);
  EXPECT_EQ(back.console.shown().at(5, 3).ch, 218);
  EXPECT_EQ(back.console.shown().at(1, 1), (Cell{'.', 7}));
  EXPECT_EQ(back.console.shown().at(80, 25), (Cell{'.', 7}));
}

TEST_F(SmallViewer, AltF5ResizesFromTheBottomRightCorner) {
  window.resizing = true;
  t.console.PushKeys({kAltF5, kRight, kRight, kDown, kEnter});
  RunUntilWaiting();
  EXPECT_EQ(t.console.shown().at(22, 9).ch, 217);
  EXPECT_EQ(t.console.shown().at(22, 5).ch, 8);  // the bar on the new right edge
  EXPECT_EQ(Shown(6, 8, 8), "L5-");              // a fifth row of text
  EXPECT_EQ(t.console.shown().at(20, 8), (Cell{'-', 27}));
}

TEST_F(SmallViewer, SwitchedOffMovingIgnoresCtrlF5) {
  window.moving = false;
  t.console.PushKeys({kCtrlF5, kRight, kDown});
  RunUntilWaiting();
  EXPECT_EQ(t.console.shown().at(5, 3).ch, 218);
  EXPECT_EQ(Shown(6, 7, 4), "L2");
}

}  // namespace
}  // namespace quelt::toolkit
