/*
 * Holds the scroll position of a text as a first line and a first column, both from 1. Key and
 * track actions reduce to SetTop or SetLeft, which clamp the wanted position and report whether it
 * differs from the old one. OnKey passes that on, keeping a scrolling key that had no effect apart
 * from a key it does not know.
 */
#include "toolkit/text_viewer_state.h"

#include <algorithm>

#include "platform/console/key_codes.h"

namespace quelt::toolkit {

// With n = 100 and track = 21, cell 10 gives 1000 / 21 = 47. For a text shorter than the track the
// quotient can be 0, as with n = 5 and cell 3, and the clamp makes it 1. The early returns also
// keep a track of no cells from reaching the division.
int PositionOfTrackCell(int k, int track, int n) {
  if (k <= 1) return 1;
  if (k >= track) return n;
  return std::clamp(n * k / track, 1, n);
}

// An empty text counts as one line, so the range 1 to line_count_ is never empty.
TextViewerState::TextViewerState(int line_count, int line_width, int rows, int columns)
    : line_count_(std::max(line_count, 1)), line_width_(line_width), rows_(rows), columns_(columns) {}

int TextViewerState::last_left() const { return horizontal_scrolling_ ? std::max(1, line_width_ - columns_ + 1) : 1; }

void TextViewerState::SetHorizontalScrolling(bool on) {
  horizontal_scrolling_ = on;
  left_ = std::min(left_, last_left());
}

void TextViewerState::SetView(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  // A wider view lowers last_left, so left_ may have to come back with it.
  left_ = std::min(left_, last_left());
}

bool TextViewerState::SetTop(int top) {
  top = std::clamp(top, 1, line_count_);
  if (top == top_) return false;
  top_ = top;
  return true;
}

bool TextViewerState::SetLeft(int left) {
  left = std::clamp(left, 1, last_left());
  if (left == left_) return false;
  left_ = left;
  return true;
}

bool TextViewerState::LineUp() { return SetTop(top_ - 1); }
bool TextViewerState::LineDown() { return SetTop(top_ + 1); }
bool TextViewerState::PageUp() { return SetTop(top_ - rows_); }
bool TextViewerState::PageDown() { return !last_line_in_view() && SetTop(top_ + rows_); }
bool TextViewerState::ToFirstLine() { return SetTop(1); }
// If the text is shorter than the view this is below 1, and SetTop clamps it to the first line.
bool TextViewerState::ToLastPage() { return SetTop(line_count_ - rows_ + 1); }
bool TextViewerState::ToTrackCell(int k, int track) { return SetTop(PositionOfTrackCell(k, track, line_count_)); }
bool TextViewerState::ColumnLeft() { return SetLeft(left_ - 1); }
bool TextViewerState::ColumnRight() { return SetLeft(left_ + 1); }
bool TextViewerState::ToFirstColumn() { return SetLeft(1); }
bool TextViewerState::ToLastColumn() { return SetLeft(last_left()); }
bool TextViewerState::ToColumnTrackCell(int k, int track) {
  return SetLeft(PositionOfTrackCell(k, track, last_left()));
}

TextViewerState::KeyResult TextViewerState::OnKey(int code) {
  bool changed = false;
  switch (code) {
    case keys::kUp: changed = LineUp(); break;
    case keys::kDown: changed = LineDown(); break;
    case keys::kPgUp: changed = PageUp(); break;
    case keys::kPgDn: changed = PageDown(); break;
    case keys::kCtrlPgUp: changed = ToFirstLine(); break;
    case keys::kCtrlPgDn: changed = ToLastPage(); break;
    case keys::kLeft: changed = ColumnLeft(); break;
    case keys::kRight: changed = ColumnRight(); break;
    case keys::kHome: changed = ToFirstColumn(); break;
    case keys::kEnd: changed = ToLastColumn(); break;
    default: return KeyResult::Ignored;
  }
  return changed ? KeyResult::Scrolled : KeyResult::Unchanged;
}

}  // namespace quelt::toolkit
