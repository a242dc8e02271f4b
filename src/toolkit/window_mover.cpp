/*
 * Moves or resizes a window step by step, following arrow keys or a mouse drag. Both loops first
 * ask CanStart for storage, then turn each input into a frame clamped to the screen and pass it to
 * Place, which moves the window and has it redrawn. A step that fails ends the loop.
 */
#include "toolkit/window_mover.h"

#include <algorithm>

#include "platform/console/key_codes.h"
#include "toolkit/two_tone_signal.h"

namespace quelt::toolkit {

Rect MovedWithin(const Rect& frame, int dc, int dr, int columns, int rows) {
  // The inner max keeps the upper bound from falling below 1, as std::clamp needs ordered bounds.
  // On 80 columns a frame 30 wide starts at column 51 at most; one wider than the screen stays at
  // column 1.
  int c1 = std::clamp(frame.c1 + dc, 1, std::max(1, columns - frame.width() + 1));
  int r1 = std::clamp(frame.r1 + dr, 1, std::max(1, rows - frame.height() + 1));
  return Rect{c1, r1, c1 + frame.width() - 1, r1 + frame.height() - 1};
}

Rect ResizedWithin(const Rect& frame, int dc, int dr, int min_width, int min_height, int columns, int rows) {
  // The minimum gives way to the screen's edge to keep the bounds ordered: with c1 70, min_width
  // 20 and 80 columns, the lower bound 89 becomes 80.
  int c2 = std::clamp(frame.c2 + dc, std::min(frame.c1 + min_width - 1, columns), columns);
  int r2 = std::clamp(frame.r2 + dr, std::min(frame.r1 + min_height - 1, rows), rows);
  return Rect{frame.c1, frame.r1, c2, r2};
}

bool OnDragEdge(const Rect& frame, int col, int row) {
  bool on_close_mark = col >= frame.c1 + 2 && col <= frame.c1 + 4;
  return row == frame.r1 && col >= frame.c1 && col <= frame.c2 && !on_close_mark;
}

bool WindowMover::CanStart() {
  // Each step holds the old place's cells until the new place is saved, so a
  // second area of the window's size must fit beside the first.
  Heap& heap = window_.toolkit().heap;
  std::size_t bytes = SavedArea::BytesFor(WithShadow(window_.frame()));
  // Given back at once, as this only probes; a resize that grows the window can still fail later
  // in Place.
  if (heap.Allocate(bytes)) {
    heap.Release(bytes);
    return true;
  }
  TwoToneSignal(window_.toolkit().console);
  return false;
}

bool WindowMover::Place(const Rect& frame) {
  // Pushing against an edge yields the same frame, which counts as success, so the loop goes on
  // without a redraw.
  if (frame == window_.frame()) return true;
  if (!window_.MoveTo(frame)) {
    TwoToneSignal(window_.toolkit().console);
    return false;
  }
  redraw_();
  return true;
}

template <typename NextFrame>
void WindowMover::FollowArrows(NextFrame next) {
  if (!CanStart()) return;
  for (;;) {
    int code = window_.toolkit().keys.Read().code;
    int dc = 0, dr = 0;
    switch (code) {
      case keys::kEnter:
      case keys::kEsc: return;
      case keys::kLeft: dc = -1; break;
      case keys::kRight: dc = 1; break;
      case keys::kUp: dr = -1; break;
      case keys::kDown: dr = 1; break;
      default: continue;
    }
    if (!Place(next(window_.frame(), dc, dr))) return;
  }
}

void WindowMover::MoveWithKeys() {
  const auto& vm = window_.toolkit().video();
  FollowArrows([&](const Rect& f, int dc, int dr) { return MovedWithin(f, dc, dr, vm.columns(), vm.rows()); });
}

void WindowMover::ResizeWithKeys(int min_width, int min_height) {
  const auto& vm = window_.toolkit().video();
  FollowArrows([&](const Rect& f, int dc, int dr) {
    return ResizedWithin(f, dc, dr, min_width, min_height, vm.columns(), vm.rows());
  });
}

void WindowMover::Drag(const Input& press) {
  if (!CanStart()) return;
  const auto& vm = window_.toolkit().video();
  // The window keeps its offset from the pointer; measuring from where the
  // drag began lets the pointer leave the screen's edge and come back.
  Rect start = window_.frame();
  for (;;) {
    Input in = window_.toolkit().keys.Read();
    if (in.code != keys::kLeftDrag) return;
    // Pressed at column 12 with c1 at 10, a pointer at 1 gives c1 1, and back at 5 gives 3.
    if (!Place(MovedWithin(start, in.col - press.col, in.row - press.row, vm.columns(), vm.rows()))) return;
  }
}

}  // namespace quelt::toolkit
