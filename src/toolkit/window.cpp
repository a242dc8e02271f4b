/*
 * Keeps the screen under a window and its shadow so that closing or moving the window can put it
 * back. The constructor claims storage and saves the cells, MoveTo exchanges them for those of
 * another place, and Close restores them with the cursor and pointer.
 */
#include "toolkit/window.h"

#include "platform/base/program_end.h"
#include "platform/base/positions.h"

namespace quelt::toolkit {

SavedArea::SavedArea(const VideoMemory& vm, const Rect& area) : area_(area) {
  cells_.reserve(SizeOf(area.width()) * SizeOf(area.height()));
  for (int row = area.r1; row <= area.r2; ++row)
    for (int col = area.c1; col <= area.c2; ++col)
      cells_.push_back(vm.Contains(col, row) ? vm.at(col, row) : console::Cell{});
}

void SavedArea::RestoreTo(VideoMemory& vm) const {
  std::size_t i = 0;
  for (int row = area_.r1; row <= area_.r2; ++row)
    for (int col = area_.c1; col <= area_.c2; ++col, ++i)
      if (vm.Contains(col, row)) vm.at(col, row) = cells_[i];
}

void WindowError() { throw ProgramEnd{0, "Window error: Not enough memory to create window"}; }

Window::Window(Toolkit& tk, const Rect& frame)
    : tk_(tk), frame_(frame), cursor_(tk.console.cursor()), pointer_was_visible_(tk.console.pointer_visible()) {
  Rect area = WithShadow(frame);
  std::size_t bytes = SavedArea::BytesFor(area);
  // Claimed before anything on the screen changes; the cursor and pointer were already recorded by
  // the initialisers.
  if (!tk_.heap.Allocate(bytes)) WindowError();
  storage_ = HeapBlock(tk_.heap, bytes);
  saved_ = SavedArea(tk_.video(), area);
  if (tk_.console.mouse_present()) tk_.console.SetPointerVisible(true);
}

void Window::Close() {
  if (!open_) return;
  // Cleared first, so the destructor's call after an explicit Close does nothing.
  open_ = false;
  saved_.RestoreTo(tk_.video());
  storage_.reset();
  tk_.console.SetCursorState(cursor_);
  tk_.console.SetPointerVisible(pointer_was_visible_);
}

bool Window::MoveTo(const Rect& frame) {
  Rect area = WithShadow(frame);
  std::size_t bytes = SavedArea::BytesFor(area);
  // The new place is saved before the old one is let go, so both must fit.
  if (!tk_.heap.Allocate(bytes)) return false;
  HeapBlock storage(tk_.heap, bytes);
  // Restoring comes before saving: where the two places overlap, the window's own cells would
  // otherwise be saved as background.
  saved_.RestoreTo(tk_.video());
  saved_ = SavedArea(tk_.video(), area);
  storage_ = std::move(storage);
  frame_ = frame;
  return true;
}

}  // namespace quelt::toolkit
