#pragma once
// The real text area and the plain editor model side by side: the same
// starting lines, the same keys and clicks, and after the opening and after
// every event the same ten lines, cursor, first line shown and insert switch.
#include <string>
#include <vector>

#include "toolkit/line_store.h"

namespace quelt::testing {

struct EditorEvent {
  enum class Kind { Key, ClickText, ClickScrollBar };
  Kind kind = Kind::Key;
  int code = 0;  // a key's code
  int row = 0;   // a click's row in the text (0-8) or on the scroll bar (0-8)
  int col = 0;   // a click's column in the text (0-44)
};

// Runs both over the events; the text area edits `store`, which holds the
// starting lines (ten of them). ESC begins a new pass on both; F10 ends the
// run. Empty when they agree throughout, else what differed, where.
std::string DifferenceFromModel(toolkit::LineStore& store, const std::vector<EditorEvent>& events);

}  // namespace quelt::testing
