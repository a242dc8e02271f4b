/*
 * Writes characters and attributes cell by cell, checking the screen's bounds, so shapes partly
 * off the screen are clipped. Apart from the block style, a titled box is built in layers:
 * interior, frame, close mark, then title, the later ones writing over the border. Rectangles
 * include their edges. Text written with attribute 0 keeps the colours under it, while fills,
 * frames and recolouring store 0 like any other value.
 */
#include "toolkit/screen_writer.h"

#include <algorithm>
#include <array>

#include "toolkit/glyphs.h"
#include "platform/base/positions.h"

namespace quelt::toolkit {

void Fill(VideoMemory& vm, std::uint8_t ch, std::uint8_t attr) {
  FillRect(vm, Rect{1, 1, vm.columns(), vm.rows()}, ch, attr);
}

void FillRect(VideoMemory& vm, const Rect& r, std::uint8_t ch, std::uint8_t attr) {
  for (int row = r.r1; row <= r.r2; ++row)
    for (int col = r.c1; col <= r.c2; ++col)
      if (vm.Contains(col, row)) vm.at(col, row) = console::Cell{ch, attr};
}

void WriteText(VideoMemory& vm, int col, int row, std::uint8_t attr, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    int c = col + CountOf(i);
    if (!vm.Contains(c, row)) continue;
    auto& cell = vm.at(c, row);
    cell.ch = static_cast<std::uint8_t>(text[i]);
    if (attr != 0) cell.attr = attr;
  }
}

void Recolour(VideoMemory& vm, int col, int row, int length, std::uint8_t attr) {
  for (int c = col; c < col + length; ++c)
    if (vm.Contains(c, row)) vm.at(c, row).attr = attr;
}

// A text of 11 between 1 and 80 starts at 1 + (80 - 11) / 2 = 35, with the odd spare column on its
// right.
int CentredStart(int c1, int c2, int length) {
  int span = c2 - c1 + 1;
  return length < span ? c1 + (span - length) / 2 : c1;
}

void WriteCentred(VideoMemory& vm, int row, std::uint8_t attr, std::string_view text) {
  WriteText(vm, CentredStart(1, vm.columns(), CountOf(text)), row, attr, text);
}

void WriteCentredBetween(VideoMemory& vm, int c1, int c2, int row, std::uint8_t attr, std::string_view text) {
  if (c2 < c1) return;
  // Cut before centring, so the start follows from what is shown: 14 characters between 10 and 19
  // become 10 and start at 10.
  text = text.substr(0, SizeOf(c2 - c1 + 1));
  WriteText(vm, CentredStart(c1, c2, CountOf(text)), row, attr, text);
}

// Styles 0 to 5 come from the table, whose rows must follow the field order of FrameChars. Apart
// from the block style, another number is itself the character, by its low 8 bits: 42 draws the
// whole frame in "*".
FrameChars FrameCharsOf(int style) {
  static constexpr std::array<FrameChars, 6> kStyles{{
      {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
      {218, 196, 191, 179, 180, 217, 192, 195, 179, 196},
      {201, 205, 187, 186, 185, 188, 200, 204, 186, 205},
      {214, 196, 183, 186, 182, 189, 211, 199, 186, 196},
      {213, 205, 184, 179, 181, 190, 212, 198, 179, 205},
      {218, 196, 183, 179, 181, 188, 212, 198, 186, 205},
  }};
  if (style >= 0 && style <= 5) return kStyles[Offset(style)];
  if (style == kBoxStyleBlock) return kStyles[0];
  auto c = static_cast<std::uint8_t>(style);
  return FrameChars{c, c, c, c, c, c, c, c, c, c};
}

namespace {

void Put(VideoMemory& vm, int col, int row, std::uint8_t ch, std::uint8_t attr) {
  if (vm.Contains(col, row)) vm.at(col, row) = console::Cell{ch, attr};
}

// Style 6: a block of body colour with a ▀ row on top and a _ row third.
void DrawBlockBox(VideoMemory& vm, const Rect& r, std::uint8_t border, std::uint8_t body) {
  FillRect(vm, r, ' ', body);
  FillRect(vm, Rect{r.c1, r.r1, r.c2, r.r1}, 223, border);
  if (r.r1 + 2 <= r.r2) FillRect(vm, Rect{r.c1, r.r1 + 2, r.c2, r.r1 + 2}, '_', border);
}

}  // namespace

// The block style fills the whole rectangle, so draw the frame before anything inside it.
void DrawFrame(VideoMemory& vm, const Rect& r, int style, std::uint8_t attr) {
  if (style == kBoxStyleBlock) {
    DrawBlockBox(vm, r, attr, attr);
    return;
  }
  FrameChars f = FrameCharsOf(style);
  for (int c = r.c1 + 1; c < r.c2; ++c) {
    Put(vm, c, r.r1, f.top, attr);
    Put(vm, c, r.r2, f.bottom, attr);
  }
  for (int row = r.r1 + 1; row < r.r2; ++row) {
    Put(vm, r.c1, row, f.left, attr);
    Put(vm, r.c2, row, f.right, attr);
  }
  Put(vm, r.c1, r.r1, f.top_left, attr);
  Put(vm, r.c2, r.r1, f.top_right, attr);
  Put(vm, r.c1, r.r2, f.bottom_left, attr);
  Put(vm, r.c2, r.r2, f.bottom_right, attr);
}

void DrawBox(VideoMemory& vm, const Rect& r, int style, std::uint8_t attr) {
  DrawTitledBox(vm, r, style, BoxColours{attr, attr, attr}, {});
}

void DrawTitle(VideoMemory& vm, const Rect& r, std::uint8_t attr, std::string_view title, bool close_mark) {
  if (title.empty()) return;
  // The close mark covers c1 + 2 to c1 + 4, so an inset of 5 clears it, and the same inset on the
  // right keeps the title centred. A frame from 10 to 49 leaves 15 to 44.
  int inset = close_mark ? 5 : 1;
  WriteCentredBetween(vm, r.c1 + inset, r.c2 - inset, r.r1, attr, title);
}

void DrawTitledBox(VideoMemory& vm, const Rect& r, int style, const BoxColours& colours, std::string_view title,
                   bool close_mark) {
  if (style == kBoxStyleBlock) {
    DrawBlockBox(vm, r, colours.border, colours.body);
    // The title goes on the second row, between the top band and the line; this style draws no
    // close mark.
    if (!title.empty()) WriteCentredBetween(vm, r.c1, r.c2, r.r1 + 1, colours.title, title);
    return;
  }
  if (r.width() > 2 && r.height() > 2) FillRect(vm, r.Interior(), ' ', colours.body);
  DrawFrame(vm, r, style, colours.border);
  if (close_mark) DrawCloseMark(vm, r, colours.border, colours.title);
  DrawTitle(vm, r, colours.title, title, close_mark);
}

namespace {

// A mark in brackets on the top border, starting at column `col`.
void DrawFrameMark(VideoMemory& vm, int col, int row, std::uint8_t mark, std::uint8_t bracket_attr,
                   std::uint8_t mark_attr) {
  Put(vm, col, row, '[', bracket_attr);
  Put(vm, col + 1, row, mark, mark_attr);
  Put(vm, col + 2, row, ']', bracket_attr);
}

}  // namespace

void DrawCloseMark(VideoMemory& vm, const Rect& r, std::uint8_t bracket_attr, std::uint8_t mark_attr) {
  DrawFrameMark(vm, r.c1 + 2, r.r1, glyphs::kSquare, bracket_attr, mark_attr);
}

void DrawZoomMark(VideoMemory& vm, const Rect& r, std::uint8_t bracket_attr, std::uint8_t mark_attr) {
  DrawFrameMark(vm, r.c2 - 4, r.r1, glyphs::kArrowUp, bracket_attr, mark_attr);
}

// A box from column 10, row 5 to column 20, row 8 recolours columns 21 and 22 in rows 6 to 8, and
// columns 12 to 22 in row 9.
void DropShadow(VideoMemory& vm, const Rect& r) {
  for (int row = r.r1 + 1; row <= r.r2; ++row) Recolour(vm, r.c2 + 1, row, 2, 7);
  Recolour(vm, r.c1 + 2, r.r2 + 1, r.c2 + 2 - (r.c1 + 2) + 1, 7);
}

// Must match the reach of DropShadow(): two columns to the right and one row down.
Rect WithShadow(const Rect& r) { return Rect{r.c1, r.r1, r.c2 + 2, r.r2 + 1}; }

}  // namespace quelt::toolkit
