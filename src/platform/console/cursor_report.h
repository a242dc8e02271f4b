#pragma once
// The terminal's answer to "where is the cursor" (ESC [ row ; col R), found
// among other bytes the terminal sent, such as keys typed meanwhile.
#include <optional>
#include <string>

namespace quelt::console {

struct CursorReport {
  int row = 0;
  int col = 0;
  friend bool operator==(const CursorReport&, const CursorReport&) = default;
};

// The first complete report in `bytes`, taken out of them; nothing, and the
// bytes unchanged, when there is none.
std::optional<CursorReport> TakeCursorReport(std::string& bytes);

}  // namespace quelt::console
