#pragma once
// Mouse reports in the SGR form terminals send with ?1006 on:
// ESC [ < button ; column ; row M (pressed or moved) or m (released).
#include <optional>
#include <string_view>

#include "platform/console/console.h"

namespace quelt::console {

// The event of one report, given what stands between "ESC [ <" and the final
// byte, and the final byte. Wheel turns and malformed reports give nothing.
// Cells are counted from 1 as the terminal counts them.
std::optional<Event> ParseSgrMouse(std::string_view params, char final_byte);

}  // namespace quelt::console
