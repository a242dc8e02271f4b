#pragma once
// The description being composed: ten lines of at most 45 characters.
#include <array>
#include <string_view>

#include "platform/base/fixed_text.h"

namespace quelt::describe {

inline constexpr int kDescriptionLineCount = 10;
inline constexpr int kDescriptionWidth = 45;

using DescriptionLine = FixedText<kDescriptionWidth>;
using DescriptionLines = std::array<DescriptionLine, kDescriptionLineCount>;

// The file the description is written to and the archiver adds: always this
// bare name, in the current directory.
inline constexpr std::string_view kDescriptionFileName = "FILE_ID.DIZ";

}  // namespace quelt::describe
