#pragma once
// The colours of an input field and of what marks it out (its label, or the
// frame round a text area), with and without the focus. The screens choose
// them; the toolkit only draws with them.
#include <cstdint>

namespace quelt::toolkit {

struct FieldColours {
  std::uint8_t text_focused = 0;
  std::uint8_t text = 0;
  std::uint8_t label_focused = 0;
  std::uint8_t label = 0;
};

}  // namespace quelt::toolkit
