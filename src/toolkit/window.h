#pragma once
// A window saves the screen under itself and its shadow when it opens and
// puts it back when it closes, together with the text cursor and the mouse
// pointer as they were. The saved cells are counted against the toolkit heap;
// a window that does not fit ends the program with the window error.
#include <vector>

#include "platform/console/console.h"
#include "toolkit/heap.h"
#include "toolkit/screen_writer.h"
#include "toolkit/toolkit.h"
#include "platform/base/positions.h"

namespace quelt::toolkit {

// The screen cells of an area, kept to be put back later.
class SavedArea {
 public:
  SavedArea() = default;
  SavedArea(const VideoMemory& vm, const Rect& area);
  void RestoreTo(VideoMemory& vm) const;
  const Rect& area() const { return area_; }
  // Bytes of storage the saved cells take.
  static std::size_t BytesFor(const Rect& area) { return SizeOf(area.width()) * SizeOf(area.height()) * 2; }

 private:
  Rect area_;
  std::vector<console::Cell> cells_;
};

[[noreturn]] void WindowError();

class Window {
 public:
  // Saves what lies under `frame` and its shadow and shows the pointer.
  Window(Toolkit& tk, const Rect& frame);
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;
  ~Window() { Close(); }

  // Puts back the screen, cursor and pointer; a second call does nothing.
  void Close();
  bool open() const { return open_; }

  const Rect& frame() const { return frame_; }
  // Moves the frame: the old place is restored and the new one saved. The
  // caller draws the window again. False, with nothing changed, when the
  // storage for the new place cannot be had.
  bool MoveTo(const Rect& frame);

  Toolkit& toolkit() { return tk_; }

 private:
  Toolkit& tk_;
  Rect frame_;
  SavedArea saved_;
  HeapBlock storage_;
  console::CursorState cursor_;
  bool pointer_was_visible_ = false;
  bool open_ = true;
};

}  // namespace quelt::toolkit
