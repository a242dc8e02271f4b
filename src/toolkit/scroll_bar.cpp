/*
 * Maps a position among n onto the cells of a track and back, and draws both kinds of bar with
 * that mapping, the shade first and the slider over it.
 */
#include "toolkit/scroll_bar.h"

#include <algorithm>

#include "toolkit/glyphs.h"

namespace quelt::toolkit {

namespace {

void PutGlyph(VideoMemory& vm, int col, int row, std::uint8_t attr, std::uint8_t glyph) {
  const char ch = static_cast<char>(glyph);
  WriteText(vm, col, row, attr, std::string_view(&ch, 1));
}

}  // namespace

int SliderCell(int v, int n, int track) {
  if (track <= 0) return 0;
  if (v <= 1) return 0;
  if (v >= n) return track - 1;
  // Position 55 of 100 on 10 cells gives 550 / 100 = 5. The tests above leave n at 3 or more, so
  // it is never zero here.
  int p = v * track / n;
  return p < track ? p : track - 1;
}

int PositionOnTrackCell(int cell, int n, int track) {
  if (cell <= 0) return 1;
  if (cell >= track - 1) return n;
  // Rounds up: cell 5 with n 100 and track 10 gives 509 / 10 = 50, while 49 still falls on cell 4.
  // With fewer positions than cells, a cell without a slider gets the next position.
  int v = (cell * n + track - 1) / track;  // the first position whose slider is on `cell`
  return std::clamp(v, 1, n);
}

void DrawVerticalScrollBar(VideoMemory& vm, int col, int r1, int r2, int v, int n, std::uint8_t attr) {
  PutGlyph(vm, col, r1, attr, glyphs::kArrowUp);
  PutGlyph(vm, col, r2, attr, glyphs::kArrowDown);
  // The arrows take the end rows: rows 1 to 20 leave 18 cells.
  int track = r2 - r1 - 1;
  for (int i = 0; i < track; ++i) PutGlyph(vm, col, r1 + 1 + i, attr, glyphs::kLightShade);
  if (track > 0) PutGlyph(vm, col, r1 + 1 + SliderCell(v, n, track), attr, glyphs::kSlider);
}

void DrawHorizontalScrollBar(VideoMemory& vm, int row, int c1, int c2, int v, int n, std::uint8_t attr) {
  PutGlyph(vm, c1, row, attr, glyphs::kArrowLeft);
  PutGlyph(vm, c2, row, attr, glyphs::kArrowRight);
  int track = c2 - c1 - 1;
  for (int i = 0; i < track; ++i) PutGlyph(vm, c1 + 1 + i, row, attr, glyphs::kLightShade);
  if (track > 0) PutGlyph(vm, c1 + 1 + SliderCell(v, n, track), row, attr, glyphs::kSlider);
}

}  // namespace quelt::toolkit
