#pragma once
// A notice at Start: one line in a box over the screen, white on red (reverse
// video on a monochrome display), until a key or a click. Start goes on
// after it.
#include <cstdint>
#include <string_view>

#include "toolkit/toolkit.h"

namespace quelt::ui {

// The longest line the box holds on an 80-column screen.
inline constexpr int kNoticeLineLongest = 76;

std::uint8_t NoticeAttribute(bool colour);

void ShowNoticeUntilKey(toolkit::Toolkit& tk, std::string_view line);

}  // namespace quelt::ui
