// Windows save what lies under them and put it back; their storage counts
// against the toolkit heap.
#include "toolkit/window.h"

#include <gtest/gtest.h>

#include "platform/console/headless_console.h"
#include "platform/base/program_end.h"

namespace quelt::toolkit {
namespace {

// Nothing here shows the pointer or sets the first cursor shape: opening the window turns the
// pointer on, and closing returns to the hidden pointer and the underline cursor.
TEST(Window, ClosingRestoresTheScreenCursorAndPointer) {
  console::HeadlessConsole c;
  Toolkit tk(c);
  Fill(c.video(), 178, 7);
  c.SetCursor(4, 5);
  // A copy, not a reference, so later drawing cannot change what the screen is compared with.
  auto before = c.video().cells();
  {
    // Closed by its destructor at the end of this block, without a call to Close.
    Window w(tk, Rect{10, 5, 40, 12});
    EXPECT_TRUE(c.pointer_visible());
    DrawBox(c.video(), w.frame(), 2, 31);
    DropShadow(c.video(), w.frame());
    c.SetCursor(20, 8);
    c.SetCursorShape(console::CursorShape::Hidden);
    EXPECT_EQ(tk.heap.used(), SavedArea::BytesFor(WithShadow(w.frame())));
  }
  EXPECT_EQ(c.video().cells(), before);
  EXPECT_EQ(c.cursor(), (console::CursorState{4, 5, console::CursorShape::Underline}));
  EXPECT_FALSE(c.pointer_visible());
  EXPECT_EQ(tk.heap.used(), 0u);
}

// The two places overlap in columns 11 to 20. The old place must be restored before the new one is
// saved, or closing would put pieces of the box back on the screen.
TEST(Window, MovingRestoresTheOldPlaceAndSavesTheNew) {
  console::HeadlessConsole c;
  Toolkit tk(c);
  Fill(c.video(), 176, 15);
  auto before = c.video().cells();
  Window w(tk, Rect{10, 5, 20, 10});
  DrawBox(c.video(), w.frame(), 1, 31);
  ASSERT_TRUE(w.MoveTo(Rect{11, 5, 21, 10}));
  EXPECT_EQ(c.video().at(10, 5), (console::Cell{176, 15}));
  // MoveTo restored the cells under the old box, so the window has to be drawn again at its new
  // frame.
  DrawBox(c.video(), w.frame(), 1, 31);
  w.Close();
  EXPECT_EQ(c.video().cells(), before);
}

TEST(Window, AWindowThatDoesNotFitEndsTheProgramWithTheWindowError) {
  console::HeadlessConsole c;
  Toolkit tk(c);
  // Too little for the 30 x 10 frame's 300 cells, so the constructor throws before the FAIL line
  // is reached.
  tk.heap = Heap(100);
  try {
    Window w(tk, Rect{1, 1, 30, 10});
    FAIL() << "the window opened";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.report, "Window error: Not enough memory to create window");
  }
  EXPECT_EQ(tk.heap.used(), 0u);
}

TEST(Window, AMoveThatCannotGetItsStorageChangesNothing) {
  console::HeadlessConsole c;
  Toolkit tk(c);
  Rect frame{1, 1, 10, 5};
  // Room for one saved area and 10 bytes: opening succeeds, but a move needs a second area while
  // the first is still held. Unlike a failed opening, this returns false and the program goes on.
  tk.heap = Heap(SavedArea::BytesFor(WithShadow(frame)) + 10);
  Window w(tk, frame);
  EXPECT_FALSE(w.MoveTo(Rect{2, 1, 11, 5}));
  EXPECT_EQ(w.frame(), frame);
}

}  // namespace
}  // namespace quelt::toolkit
