#pragma once
// Upper case of the ASCII letters only, as DOS compares and shows names: code
// page 437's own letters above 127 stay as they are, whatever the locale.
#include <cstdint>

namespace quelt {

constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr std::uint8_t AsciiUpper(std::uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
}

}  // namespace quelt
