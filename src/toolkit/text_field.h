#pragma once
// A single-line text field: typed characters within a range of codes are
// kept as typed; a text longer than the visible width scrolls sideways.
#include <cstdint>
#include <string>

#include "toolkit/input_field.h"

namespace quelt::toolkit {

struct CharRange {
  std::uint8_t first = 32;
  std::uint8_t last = 255;
};

class TextField : public InputField {
 public:
  TextField(int col, int row, int visible_width, int longest_text, CharRange accepts, std::string text);
};

// Takes the characters of the range, unchanged.
CharFilter RangeFilter(CharRange accepts);

}  // namespace quelt::toolkit
