// Moving a window: the frame arithmetic, and a bare window moved over a
// patterned screen.
#include "toolkit/window_mover.h"

#include <gtest/gtest.h>

#include "platform/console/key_codes.h"
#include "support/test_toolkit.h"

namespace quelt::toolkit {
namespace {

using console::Cell;
using testing::TestToolkit;
using namespace keys;

// Each axis is cut separately to the distance left before the screen border, and the frame keeps
// its size. From {6, 2, 74, 23} a step of 20, 20 shrinks to 6 columns (80 - 74) and 2 rows (25 -
// 23).
TEST(MovedWithin, KeepsTheFrameOnTheScreen) {
  struct Case {
    Rect from;
    int dc, dr;
    Rect to;
  };
  const Case cases[] = {
      {{6, 2, 74, 23}, 1, 1, {7, 3, 75, 24}},
      {{6, 2, 74, 23}, -10, -10, {1, 1, 69, 22}},
      {{6, 2, 74, 23}, 20, 20, {12, 4, 80, 25}},
      {{1, 1, 80, 25}, 1, -1, {1, 1, 80, 25}},  // a full-screen frame cannot move
      {{70, 20, 79, 24}, 5, 5, {71, 21, 80, 25}},
  };
  for (const Case& c : cases) EXPECT_EQ(MovedWithin(c.from, c.dc, c.dr, 80, 25), c.to);
}

// The top-left corner stays put and only the bottom-right one moves. With the 12 x 5 minimum, a
// frame starting at column 10, row 5 stops shrinking at column 10 + 12 - 1 = 21 and row 5 + 5 - 1
// = 9.
TEST(ResizedWithin, KeepsTheMinimumAndTheScreen) {
  EXPECT_EQ(ResizedWithin({10, 5, 30, 10}, 2, 1, 12, 5, 80, 25), (Rect{10, 5, 32, 11}));
  EXPECT_EQ(ResizedWithin({10, 5, 30, 10}, -20, -20, 12, 5, 80, 25), (Rect{10, 5, 21, 9}));
  EXPECT_EQ(ResizedWithin({10, 5, 79, 24}, 5, 5, 12, 5, 80, 25), (Rect{10, 5, 80, 25}));
}

// The excluded columns count from the frame's left edge: with that at 6, offsets 2 to 4 (columns 8
// to 10) do not drag, while both corners do.
TEST(OnDragEdge, TheTopEdgeButNotTheCloseMark) {
  Rect f{6, 2, 74, 23};
  EXPECT_TRUE(OnDragEdge(f, 6, 2));
  EXPECT_TRUE(OnDragEdge(f, 7, 2));
  EXPECT_FALSE(OnDragEdge(f, 8, 2));
  EXPECT_FALSE(OnDragEdge(f, 9, 2));
  EXPECT_FALSE(OnDragEdge(f, 10, 2));
  EXPECT_TRUE(OnDragEdge(f, 11, 2));
  EXPECT_TRUE(OnDragEdge(f, 74, 2));
  EXPECT_FALSE(OnDragEdge(f, 75, 2));
  EXPECT_FALSE(OnDragEdge(f, 30, 3));
}

// A 10 x 4 window of '#' over a screen of '.'.
class BareWindow : public ::testing::Test {
 protected:
  void SetUp() override { Fill(t.console.video(), '.', 7); }
  void Redraw(const Window& w) {
    FillRect(t.console.video(), w.frame(), '#', 31);
    DropShadow(t.console.video(), w.frame());
  }
  // Counts over the whole screen, so a cell left behind at an earlier place raises the '#' total
  // above the window's 10 * 4 = 40.
  int CountOf(std::uint8_t ch) const {
    int n = 0;
    for (const Cell& c : t.console.video().cells()) n += c.ch == ch;
    return n;
  }
  TestToolkit t;
};

TEST_F(BareWindow, ArrowsMoveItUntilEnterAndTheScreenUnderItComesBack) {
  Window w(t.toolkit, Rect{3, 3, 12, 6});
  Redraw(w);
  // Painting is left to this callback. It captures w by reference, so each call draws at the frame
  // the window has by then.
  WindowMover mover(w, [&] { Redraw(w); });
  // Right and two downs take the top-left corner from 3, 3 to 4, 5. The 'x' neither moves the
  // window nor ends the move, and three lefts then reach column 1.
  t.console.PushKeys({kRight, kDown, kDown, 'x', kLeft, kLeft, kLeft, kEnter});
  mover.MoveWithKeys();
  EXPECT_EQ(w.frame(), (Rect{1, 5, 10, 8}));
  EXPECT_EQ(CountOf('#'), 40);  // one window, no traces of the old places
  EXPECT_EQ(t.console.video().at(3, 3), (Cell{'.', 7}));
  EXPECT_EQ(t.console.video().at(11, 6), (Cell{'.', 7}));  // old shadow put back
  EXPECT_EQ(t.console.video().at(11, 6 + 0).attr, 7);
  EXPECT_EQ(t.console.video().at(3, 9), (Cell{'.', 7}));  // new shadow row
  // After several steps just one saved area is held, so each step must have released the one for
  // the place it left.
  EXPECT_EQ(t.toolkit.heap.used(), SavedArea::BytesFor(WithShadow(w.frame())));
  w.Close();
  EXPECT_EQ(CountOf('.'), 80 * 25);
  EXPECT_EQ(t.toolkit.heap.used(), 0u);
}

TEST_F(BareWindow, AMoveWithoutStorageSoundsTheSignalAndDoesNotStart) {
  auto& heap = t.toolkit.heap;
  Window w(t.toolkit, Rect{3, 3, 12, 6});
  // Leaves exactly one byte less than a saved area for this frame needs. The open window's own
  // area is still allocated and does not count as room for the move.
  ASSERT_TRUE(heap.Allocate(heap.capacity() - heap.used() - SavedArea::BytesFor(WithShadow(w.frame())) + 1));
  int redraws = 0;
  WindowMover mover(w, [&] { ++redraws; });
  t.console.PushKeys({kRight, kEnter});
  mover.MoveWithKeys();
  EXPECT_EQ(w.frame(), (Rect{3, 3, 12, 6}));
  EXPECT_EQ(redraws, 0);
  EXPECT_EQ(t.console.pending(), 2u) << "the move read no keys";
  ASSERT_EQ(t.console.tones().size(), 2u);
  EXPECT_EQ(t.console.tones()[0].tone, (console::Tone{800, 150}));
  EXPECT_EQ(t.console.tones()[1].tone, (console::Tone{600, 100}));
}

TEST_F(BareWindow, DragFollowsThePointerUntilRelease) {
  Window w(t.toolkit, Rect{3, 3, 12, 6});
  Redraw(w);
  WindowMover mover(w, [&] { Redraw(w); });
  t.console.Push(console::Event::Move(9, 4)).Push(console::Event::Move(60, 23)).Push(console::Event::Release(60, 23));
  // Queued behind the release, so a drag that read one event too many would consume this key.
  t.console.PushKey(kDown);
  mover.Drag(Input{kLeftClick, 5, 3});
  // 55 columns right and 20 rows down, pushed back to the screen's last row.
  EXPECT_EQ(w.frame(), (Rect{58, 22, 67, 25}));
  EXPECT_EQ(CountOf('#'), 40);
  EXPECT_EQ(t.console.pending(), 1u) << "the release ends the drag";
}

}  // namespace
}  // namespace quelt::toolkit
