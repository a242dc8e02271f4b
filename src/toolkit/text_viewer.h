#pragma once
// A scrolling text viewer: an array of fixed-width lines shown in a window
// with a title, a close mark, scroll bars and a drop shadow. The keys scroll
// it, ESC and F10 close it, the mouse works the close mark and the scroll
// bars, and the window can be moved (Ctrl+F5, or dragging its top edge).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/screen_writer.h"
#include "toolkit/text_viewer_state.h"
#include "toolkit/toolkit.h"
#include "toolkit/window_mover.h"

namespace quelt::toolkit {

struct TextViewerColours {
  std::uint8_t frame = 7;
  std::uint8_t title = 7;
  std::uint8_t body = 7;
  std::uint8_t close_mark = 7;
  std::uint8_t scroll_bar = 7;
};

struct TextViewerWindow {
  Rect frame{1, 1, 80, 25};
  int box_style = 1;
  std::string title;
  TextViewerColours colours;
  // The vertical bar stands on the frame's right edge, the horizontal one
  // on its bottom edge.
  bool vertical_scroll_bar = true;
  bool horizontal_scroll_bar = false;
  // Off: the first column shown is always the lines' first column.
  bool horizontal_scrolling = false;
  bool moving = true;     // Ctrl+F5 and dragging the top edge
  bool resizing = false;  // Alt+F5, then the arrows move the bottom-right corner
  bool zooming = false;   // F5 switches between the whole screen and the frame
};

class TextViewer {
 public:
  // The lines are shown `line_width` columns wide, shorter ones padded. They
  // are not copied, so they must outlive the viewer.
  TextViewer(Toolkit& tk, std::vector<std::string_view> lines, int line_width, TextViewerWindow window);

  // Opens the window, runs the keys and mouse until the viewer is closed,
  // and removes the window again (screen, cursor and pointer put back).
  void Run();

  const TextViewerState& state() const { return state_; }

 private:
  enum class Outcome { Open, Closed };
  Outcome OnClick(WindowMover& mover, const Input& in);
  Outcome OnKey(WindowMover& mover, int code);
  void ToggleZoom(WindowMover& mover);
  void FitViewTo(const Rect& frame);
  // The whole window at its frame, and the parts a scroll redraws.
  void Draw();
  void DrawContents();
  void DrawText();
  void DrawScrollBars();

  Toolkit& tk_;
  std::vector<std::string_view> lines_;
  int line_width_;
  TextViewerWindow settings_;
  Rect frame_;         // where the window stands now
  Rect normal_frame_;  // its frame before zooming
  bool zoomed_ = false;
  TextViewerState state_;
};

}  // namespace quelt::toolkit
