#pragma once
// Vertical and horizontal scroll bars: an arrow at each end and a track of
// light shade between them with one slider cell.
#include <cstdint>

#include "toolkit/screen_writer.h"

namespace quelt::toolkit {

// The slider's track cell, counted from 0, for position v of n on a track of
// `track` cells: the first cell for v <= 1, the last for v >= n.
int SliderCell(int v, int n, int track);
// The other way round, for a click on the track: the first position (1 to
// n) whose slider stands on track cell `cell`, the first cell giving 1 and
// the last giving n.
int PositionOnTrackCell(int cell, int n, int track);

// Draws a vertical bar in column `col` from row r1 (up arrow) to r2 (down
// arrow) with the slider for position v of n.
void DrawVerticalScrollBar(VideoMemory& vm, int col, int r1, int r2, int v, int n, std::uint8_t attr);
// Draws a horizontal bar on `row` from column c1 (left arrow) to c2 (right arrow).
void DrawHorizontalScrollBar(VideoMemory& vm, int row, int c1, int c2, int v, int n, std::uint8_t attr);

}  // namespace quelt::toolkit
