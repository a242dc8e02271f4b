#pragma once
// Names for the CP437 characters the toolkit and the screens draw with, so a
// fill or a scroll bar says what it shows rather than a code.
#include <cstdint>

namespace quelt::toolkit::glyphs {

// Shaded backgrounds: a light dotted one and a dark, nearly solid one.
inline constexpr std::uint8_t kLightShade = 176;  // ░
inline constexpr std::uint8_t kDarkShade = 178;   // ▓

// A scroll bar's slider (a square cut out of a block) and its end arrows.
inline constexpr std::uint8_t kSlider = 8;       // ◘
inline constexpr std::uint8_t kArrowUp = 24;     // ↑
inline constexpr std::uint8_t kArrowDown = 25;   // ↓
inline constexpr std::uint8_t kArrowRight = 26;  // →
inline constexpr std::uint8_t kArrowLeft = 27;   // ←

// A small square, the mark inside a window's close mark.
inline constexpr std::uint8_t kSquare = 254;  // ■
// A small centred dot, what an empty position of an input field shows.
inline constexpr std::uint8_t kMiddleDot = 250;  // ·

}  // namespace quelt::toolkit::glyphs
