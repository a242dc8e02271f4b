#include "toolkit/picture_field.h"

namespace quelt::toolkit {

namespace {
std::uint8_t Capital(std::uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<std::uint8_t>(ch - 'a' + 'A') : ch;
}
}  // namespace

CharFilter PictureFilter(std::string picture, std::string allowed) {
  return [picture = std::move(picture), allowed = std::move(allowed)](int position,
                                                                      std::uint8_t ch) -> std::optional<std::uint8_t> {
    if (position < 0 || position >= static_cast<int>(picture.size())) return std::nullopt;
    if (!allowed.empty() && allowed.find(static_cast<char>(ch)) == std::string::npos) return std::nullopt;
    if (picture[static_cast<std::size_t>(position)] == '!') return Capital(ch);
    return ch;
  };
}

PictureField::PictureField(int col, int row, std::string picture, std::string allowed, std::string text)
    : InputField(col, row, std::move(text), static_cast<int>(picture.size()), static_cast<int>(picture.size()),
                 PictureFilter(picture, std::move(allowed))) {}

}  // namespace quelt::toolkit
