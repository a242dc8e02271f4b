/*
 * Builds an input field whose filter returns characters within an inclusive range unchanged and
 * refuses others with nullopt; the filter holds its own copy of the range.
 */
#include "toolkit/text_field.h"

namespace quelt::toolkit {

CharFilter RangeFilter(CharRange accepts) {
  return [accepts](int, std::uint8_t ch) -> std::optional<std::uint8_t> {
    if (ch < accepts.first || ch > accepts.last) return std::nullopt;
    return ch;
  };
}

TextField::TextField(int col, int row, int visible_width, int longest_text, CharRange accepts, std::string text)
    : InputField(col, row, std::move(text), visible_width, longest_text, RangeFilter(accepts)) {}

}  // namespace quelt::toolkit
