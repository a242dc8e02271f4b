#pragma once
// Fills, text writes, boxes and shadows over the video memory. Every screen
// draws through these, so centring, frames and shadows follow one rule each.
#include <cstdint>
#include <string_view>

#include "platform/console/video_memory.h"

namespace quelt::toolkit {

using console::VideoMemory;

struct Rect {
  int c1 = 1, r1 = 1, c2 = 1, r2 = 1;
  int width() const { return c2 - c1 + 1; }
  int height() const { return r2 - r1 + 1; }
  bool Contains(int col, int row) const { return col >= c1 && col <= c2 && row >= r1 && row <= r2; }
  // The cells inside a frame drawn on this rectangle.
  Rect Interior() const { return Rect{c1 + 1, r1 + 1, c2 - 1, r2 - 1}; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// The whole screen in one character and attribute.
void Fill(VideoMemory& vm, std::uint8_t ch, std::uint8_t attr);
void FillRect(VideoMemory& vm, const Rect& r, std::uint8_t ch, std::uint8_t attr);

// Writes text from (col, row) rightwards, clipped at the screen's edge.
// Attribute 0 writes the characters only and keeps the attributes there.
void WriteText(VideoMemory& vm, int col, int row, std::uint8_t attr, std::string_view text);
// Changes the attributes of `length` cells, keeping their characters.
void Recolour(VideoMemory& vm, int col, int row, int length, std::uint8_t attr);

// Start column of a text of `length` centred between c1 and c2: the text
// starts at c1 when it fills the span or is longer.
int CentredStart(int c1, int c2, int length);
// Centred on the 80 columns of a row.
void WriteCentred(VideoMemory& vm, int row, std::uint8_t attr, std::string_view text);
// Centred between c1 and c2, cut to the span.
void WriteCentredBetween(VideoMemory& vm, int c1, int c2, int row, std::uint8_t attr, std::string_view text);

// Frame characters of a box style, in the order top-left, top edge,
// top-right, left edge, right tee, bottom-right, bottom-left, left tee,
// right edge, bottom edge. Style 6 is drawn by DrawBox specially.
struct FrameChars {
  std::uint8_t top_left, top, top_right, left, right_tee, bottom_right, bottom_left, left_tee, right, bottom;
};
FrameChars FrameCharsOf(int style);

inline constexpr int kBoxStyleBlock = 6;

// Only the frame.
void DrawFrame(VideoMemory& vm, const Rect& r, int style, std::uint8_t attr);
// Frame and interior of spaces, all in one attribute.
void DrawBox(VideoMemory& vm, const Rect& r, int style, std::uint8_t attr);

struct BoxColours {
  std::uint8_t border = 7;
  std::uint8_t title = 7;
  std::uint8_t body = 7;
};
// Frame in the border attribute, interior spaces in the body attribute, and a
// title centred in the top border in the title attribute. With a close mark
// the title is centred between the frame's sixth column from each side.
void DrawTitledBox(VideoMemory& vm, const Rect& r, int style, const BoxColours& colours, std::string_view title,
                   bool close_mark = false);
// The title alone, centred and cut as DrawTitledBox does.
void DrawTitle(VideoMemory& vm, const Rect& r, std::uint8_t attr, std::string_view title, bool close_mark);
// "[ ]" on the frame's third to fifth columns of its top row, a small square inside.
void DrawCloseMark(VideoMemory& vm, const Rect& r, std::uint8_t bracket_attr, std::uint8_t mark_attr);
// "[ ]" on the frame's fifth to third columns from the right of its top row,
// an up arrow inside.
void DrawZoomMark(VideoMemory& vm, const Rect& r, std::uint8_t bracket_attr, std::uint8_t mark_attr);
// Column of the mark inside the close mark.
inline int CloseMarkColumn(const Rect& r) { return r.c1 + 3; }

// The shadow of a box: two columns to its right from its second row to its
// last, and the row below it from its third column to two past its right
// edge, recoloured to 7 with their characters kept. Cells off the screen are
// skipped.
void DropShadow(VideoMemory& vm, const Rect& r);
// The box with its shadow: the area a window must save.
Rect WithShadow(const Rect& r);

}  // namespace quelt::toolkit
