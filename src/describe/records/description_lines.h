#pragma once
// The description being composed: ten lines of at most 45 characters.
#include <array>

#include "platform/base/fixed_text.h"

namespace quelt::describe {

inline constexpr int kDescriptionLineCount = 10;
inline constexpr int kDescriptionWidth = 45;

using DescriptionLine = FixedText<kDescriptionWidth>;
using DescriptionLines = std::array<DescriptionLine, kDescriptionLineCount>;

}  // namespace quelt::describe
