/*
 * Packs a foreground and a background colour number into one attribute byte at compile time and
 * names the pairs in use. Two sets of input field colours are built from those names, and a
 * function picks between them by whether the display has colour.
 */
#pragma once
// Attribute bytes the screens use: foreground in bits 0-3, background in bits
// 4-6, blink in bit 7.
#include <cstdint>

#include "toolkit/field_colours.h"

namespace quelt::ui {

// The masks keep the fields apart and leave the blink bit clear, so a background of 8 or more
// loses its high bit. Yellow on blue is 1 << 4 | 14 = 30.
constexpr std::uint8_t Attribute(int foreground, int background) {
  return static_cast<std::uint8_t>((background & 7) << 4 | (foreground & 15));
}

// The order matters, since each value goes into the attribute byte as it is. Adding 8 to one of
// the first eight gives its bright form, as brown 6 becomes yellow 14.
enum Colour : int {
  kBlack = 0,
  kBlue,
  kGreen,
  kCyan,
  kRed,
  kMagenta,
  kBrown,
  kLightGrey,
  kDarkGrey,
  kLightBlue,
  kLightGreen,
  kLightCyan,
  kLightRed,
  kLightMagenta,
  kYellow,
  kWhite,
};

inline constexpr std::uint8_t kLightGreyOnBlack = Attribute(kLightGrey, kBlack);    // 7
inline constexpr std::uint8_t kWhiteOnBlack = Attribute(kWhite, kBlack);            // 15
inline constexpr std::uint8_t kGreenOnBlack = Attribute(kGreen, kBlack);            // 2
inline constexpr std::uint8_t kLightGreenOnBlack = Attribute(kLightGreen, kBlack);  // 10
inline constexpr std::uint8_t kYellowOnBlack = Attribute(kYellow, kBlack);          // 14
inline constexpr std::uint8_t kRedOnBlack = Attribute(kRed, kBlack);                // 4
inline constexpr std::uint8_t kGreenOnBlue = Attribute(kGreen, kBlue);              // 18
inline constexpr std::uint8_t kLightGreyOnBlue = Attribute(kLightGrey, kBlue);      // 23
inline constexpr std::uint8_t kLightCyanOnBlue = Attribute(kLightCyan, kBlue);      // 27
inline constexpr std::uint8_t kLightRedOnBlue = Attribute(kLightRed, kBlue);        // 28
inline constexpr std::uint8_t kYellowOnBlue = Attribute(kYellow, kBlue);            // 30
inline constexpr std::uint8_t kWhiteOnBlue = Attribute(kWhite, kBlue);              // 31
inline constexpr std::uint8_t kBlackOnCyan = Attribute(kBlack, kCyan);              // 48
inline constexpr std::uint8_t kYellowOnRed = Attribute(kYellow, kRed);              // 78
inline constexpr std::uint8_t kWhiteOnRed = Attribute(kWhite, kRed);                // 79
inline constexpr std::uint8_t kRedOnLightGrey = Attribute(kRed, kLightGrey);        // 116
inline constexpr std::uint8_t kWhiteOnLightGrey = Attribute(kWhite, kLightGrey);    // 127

// Input fields and their frames or labels, with and without the focus, on a
// colour and on a monochrome display.
inline constexpr toolkit::FieldColours kColourFields{kWhiteOnBlue, kBlackOnCyan, kWhiteOnRed, kYellowOnRed};
// Every background here is black, so the entries differ by brightness alone, 15 against 7.
inline constexpr toolkit::FieldColours kMonoFields{kWhiteOnBlack, kLightGreyOnBlack, kWhiteOnBlack, kLightGreyOnBlack};
// The reference is to a constant that lives as long as the program, so callers may keep it.
inline constexpr const toolkit::FieldColours& FieldColoursFor(bool colour) {
  return colour ? kColourFields : kMonoFields;
}

}  // namespace quelt::ui
