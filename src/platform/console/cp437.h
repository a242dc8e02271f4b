#pragma once
// Code page 437 and Unicode: the characters the video memory holds and the
// ones a UTF-8 terminal shows and sends.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelt::console {

// The Unicode character that shows a CP437 code. Codes 1-31 and 127 are the
// graphics DOS shows for them (smileys, card suits, arrows, the house), not
// control characters. Code 0 is U+0000, which the terminal draws as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);

// The CP437 code of a typed or pasted character, or nothing when CP437 has no
// such character (it is then not delivered as a key).
std::optional<std::uint8_t> UnicodeToCp437(char32_t ch);

// A CP437 text as UTF-8, for writing on the terminal outside ncurses.
std::string Cp437ToUtf8(std::string_view text);

// The UTF-8 bytes of every code, code 0 a blank, for writing cell by cell.
std::array<std::string, 256> Cp437Utf8Table();

}  // namespace quelt::console
