#pragma once
// A text that grows out of its start column, one character a step, each step
// a click and a short pause.
#include <cstdint>
#include <string_view>

#include "platform/console/console.h"

namespace quelt::ui {

void SlideWrite(console::Console& c, int col, int row, std::uint8_t attr, std::string_view text);

}  // namespace quelt::ui
