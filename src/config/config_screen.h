#pragma once
// The configuration screen: the four settings in a form, saved with F10.
#include <string_view>

#include "program/program.h"

namespace quelt::config {

// The most characters a path field takes from the keyboard, and how many it
// shows at a time (it scrolls over the rest).
inline constexpr int kPathFieldLongest = 255;
inline constexpr int kPathFieldShown = 20;
inline constexpr std::string_view kProgramPathLabel = "QUELT Path Name";
inline constexpr std::string_view kArchiverPathLabel = "PKZip Path Name";

void ShowConfigScreen(Program& p);

}  // namespace quelt::config
