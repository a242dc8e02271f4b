#pragma once
// The terminal's answer to "where is the cursor" (ESC [ row ; col R), as the
// key decoder finds it among the keys.
namespace quelt::console {

struct CursorReport {
  int row = 0;
  int col = 0;
  friend bool operator==(const CursorReport&, const CursorReport&) = default;
};

}  // namespace quelt::console
