/*
 * Changes the screen's height by copying the rows both sizes share into a blank grid; rows below a
 * smaller height are lost.
 */
#include "platform/console/video_memory.h"

namespace quelt::console {

void VideoMemory::Resize(int rows) {
  std::vector<Cell> cells(static_cast<std::size_t>(kColumns * rows));
  for (int r = 1; r <= rows && r <= rows_; ++r)
    for (int c = 1; c <= kColumns; ++c) cells[static_cast<std::size_t>((r - 1) * kColumns + (c - 1))] = at(c, r);
  rows_ = rows;
  cells_ = std::move(cells);
}

}  // namespace quelt::console
