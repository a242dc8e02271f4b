/*
 * Builds a field whose picture sets its visible width, its longest text and the filter for typed
 * characters.
 */
#include "toolkit/picture_field.h"

#include "platform/base/ascii.h"
#include "platform/base/positions.h"

namespace quelt::toolkit {

CharFilter PictureFilter(std::string picture, std::string allowed) {
  // The filter keeps its own strings because it outlives this call.
  return [picture = std::move(picture), allowed = std::move(allowed)](int position,
                                                                      std::uint8_t ch) -> std::optional<std::uint8_t> {
    // A picture of 5 characters takes positions 0 to 4 and refuses position 5.
    if (position < 0 || position >= CountOf(picture)) return std::nullopt;
    if (!allowed.empty() && allowed.find(static_cast<char>(ch)) == std::string::npos) return std::nullopt;
    if (picture[Offset(position)] == '!') return AsciiUpper(ch);
    return ch;
  };
}

PictureField::PictureField(int col, int row, const std::string& picture, std::string allowed, std::string text)
    : InputField(col, row, std::move(text), CountOf(picture), CountOf(picture),
                 PictureFilter(picture, std::move(allowed))) {}

}  // namespace quelt::toolkit
