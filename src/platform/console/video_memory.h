#pragma once
// The text screen as DOS programs see it: 80 columns by a number of rows, each
// cell a code page 437 character and an attribute byte. Screens write here and
// nowhere else; a console back end shows it.
#include <cstdint>
#include <vector>

namespace quelt::console {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  friend bool operator==(const Cell&, const Cell&) = default;
};

class VideoMemory {
 public:
  static constexpr int kColumns = 80;

  explicit VideoMemory(int rows = 25) : rows_(rows), cells_(static_cast<std::size_t>(kColumns * rows)) {}

  int columns() const { return kColumns; }
  int rows() const { return rows_; }
  bool Contains(int col, int row) const { return col >= 1 && col <= kColumns && row >= 1 && row <= rows_; }

  // (col, row) counted from 1, (1, 1) top-left. Callers stay on the screen;
  // Contains() tells them where it ends.
  Cell& at(int col, int row) { return cells_[Index(col, row)]; }
  const Cell& at(int col, int row) const { return cells_[Index(col, row)]; }

  const std::vector<Cell>& cells() const { return cells_; }

  // A new size keeps what fits, as a terminal resize does.
  void Resize(int rows);

 private:
  std::size_t Index(int col, int row) const { return static_cast<std::size_t>((row - 1) * kColumns + (col - 1)); }

  int rows_;
  std::vector<Cell> cells_;
};

}  // namespace quelt::console
