#pragma once
// Names for the box styles the screens use.
namespace quelt::ui {

inline constexpr int kBlankFrame = 0;
inline constexpr int kSingleLine = 1;
inline constexpr int kDoubleLine = 2;
inline constexpr int kDoubleSidesSingleTop = 3;
inline constexpr int kSingleSidesDoubleTop = 4;
inline constexpr int kSingleTopLeftDoubleRightBottom = 5;

}  // namespace quelt::ui
