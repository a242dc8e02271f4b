#pragma once
// The text screen as DOS programs see it: 80 columns by a number of rows, each
// cell a code page 437 character and an attribute byte. Screens write here and
// nowhere else; a console back end shows it.
#include <cstdint>
#include <vector>

#include "platform/base/positions.h"

namespace quelt::console {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class VideoMemory {
 public:
  static constexpr int kColumns = 80;

  explicit VideoMemory(int rows = 25) : rows_(rows), cells_(SizeOf(kColumns) * SizeOf(rows)) {}

  int columns() const { return kColumns; }
  int rows() const { return rows_; }
  bool Contains(int col, int row) const { return col >= 1 && col <= kColumns && row >= 1 && row <= rows_; }

  // (col, row) counted from 1, (1, 1) top-left. A cell off the screen is a
  // scratch cell: what is written there is lost and it reads blank, so a
  // drawing that runs past an edge clips instead of writing outside the
  // screen.
  Cell& at(int col, int row) {
    if (Contains(col, row)) return cells_[Index(col, row)];
    off_screen_ = Cell{};
    return off_screen_;
  }
  const Cell& at(int col, int row) const { return Contains(col, row) ? cells_[Index(col, row)] : kBlank; }

  const std::vector<Cell>& cells() const { return cells_; }

 private:
  std::size_t Index(int col, int row) const { return IndexOf(row) * SizeOf(kColumns) + IndexOf(col); }

  static constexpr Cell kBlank{};
  int rows_;
  std::vector<Cell> cells_;
  Cell off_screen_;
};

}  // namespace quelt::console
