#pragma once
// Moving and resizing an open window. Each step puts back what lay under the
// window, saves what lies under its new place and lets the owner draw it
// there. A move that cannot get storage for the new place does not start:
// the two-tone signal sounds and the window stays where it is.
#include <functional>

#include "toolkit/key_reader.h"
#include "toolkit/window.h"

namespace quelt::toolkit {

// The frame shifted by (dc, dr), pushed back as far as needed to stay on a
// screen of `columns` x `rows`.
Rect MovedWithin(const Rect& frame, int dc, int dr, int columns, int rows);
// The frame with its bottom-right corner shifted by (dc, dr), no smaller than
// min_width x min_height and no larger than the screen.
Rect ResizedWithin(const Rect& frame, int dc, int dr, int min_width, int min_height, int columns, int rows);

// Whether a press at (col, row) grips the window: its top edge, except the
// close mark's three cells.
bool OnDragEdge(const Rect& frame, int col, int row);

class WindowMover {
 public:
  // `redraw` draws the window at its current frame.
  WindowMover(Window& window, std::function<void()> redraw) : window_(window), redraw_(std::move(redraw)) {}

  // The arrow keys move the window a cell each until Enter or ESC.
  void MoveWithKeys();
  // The left button went down at `press` on the drag edge: the window follows
  // the pointer until the button is let go.
  void Drag(const Input& press);
  // The arrow keys move the bottom-right corner until Enter or ESC.
  void ResizeWithKeys(int min_width, int min_height);
  // Puts the window on `frame` in one step; false (after the signal) when
  // the storage for it cannot be had.
  bool Place(const Rect& frame);

 private:
  // True when the storage a step needs is there; sounds the signal if not.
  bool CanStart();
  template <typename NextFrame>
  void FollowArrows(NextFrame next);

  Window& window_;
  std::function<void()> redraw_;
};

}  // namespace quelt::toolkit
