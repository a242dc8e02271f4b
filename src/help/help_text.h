#pragma once
// The program's built-in instructions: 43 lines of at most 65 characters,
// each stored with the trailing blanks that pad it.
#include <array>

#include "platform/base/fixed_text.h"

namespace quelt::help {

inline constexpr int kHelpLineCount = 43;
inline constexpr int kHelpLineWidth = 65;
using HelpLine = FixedText<kHelpLineWidth>;

extern const std::array<HelpLine, kHelpLineCount> HelpText;

}  // namespace quelt::help
