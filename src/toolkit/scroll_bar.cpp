#include "toolkit/scroll_bar.h"

#include <algorithm>

namespace quelt::toolkit {

int SliderCell(int v, int n, int track) {
  if (track <= 0) return 0;
  if (v <= 1) return 0;
  if (v >= n) return track - 1;
  int p = v * track / n;
  return p < track ? p : track - 1;
}

int PositionOnTrackCell(int cell, int n, int track) {
  if (cell <= 0) return 1;
  if (cell >= track - 1) return n;
  int v = (cell * n + track - 1) / track;  // the first position whose slider is on `cell`
  return std::clamp(v, 1, n);
}

void DrawVerticalScrollBar(VideoMemory& vm, int col, int r1, int r2, int v, int n, std::uint8_t attr) {
  WriteText(vm, col, r1, attr, "\x18");
  WriteText(vm, col, r2, attr, "\x19");
  int track = r2 - r1 - 1;
  for (int i = 0; i < track; ++i) WriteText(vm, col, r1 + 1 + i, attr, "\xB0");
  if (track > 0) WriteText(vm, col, r1 + 1 + SliderCell(v, n, track), attr, "\x08");
}

void DrawHorizontalScrollBar(VideoMemory& vm, int row, int c1, int c2, int v, int n, std::uint8_t attr) {
  WriteText(vm, c1, row, attr, "\x1B");
  WriteText(vm, c2, row, attr, "\x1A");
  int track = c2 - c1 - 1;
  for (int i = 0; i < track; ++i) WriteText(vm, c1 + 1 + i, row, attr, "\xB0");
  if (track > 0) WriteText(vm, c1 + 1 + SliderCell(v, n, track), row, attr, "\x08");
}

}  // namespace quelt::toolkit
