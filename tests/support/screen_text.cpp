/*
 * Turns a window of video memory into newline-ended rows, the three readers walking the same
 * inclusive bounds and differing only in what they write for a cell, while Rows builds the
 * expected side in the same form.
 */
#include "support/screen_text.h"

#include <cstdio>

#include "platform/console/cp437.h"

namespace quelt::testing {

ScreenLines ScreenText(const console::VideoMemory& vm, const Window& w) {
  std::string out;
  for (int row = w.r1; row <= w.r2; ++row) {
    for (int col = w.c1; col <= w.c2; ++col) {
      const std::uint8_t ch = vm.at(col, row).ch;
      if (ch == 0) {
        out += "\u2400";
      } else {
        // The single byte has no terminator after it, so its length is passed explicitly.
        const char byte = static_cast<char>(ch);
        out += console::Cp437ToUtf8(std::string_view(&byte, 1));
      }
    }
    out += '\n';
  }
  return ScreenLines{out};
}

ScreenLines ScreenAttributes(const console::VideoMemory& vm, const Window& w) {
  std::string out;
  for (int row = w.r1; row <= w.r2; ++row) {
    for (int col = w.c1; col <= w.c2; ++col) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%02X", vm.at(col, row).attr);
      // The space goes before every cell but the first, so a row such as "1F 4E 07" has none at
      // its end.
      if (col > w.c1) out += ' ';
      out += hex;
    }
    out += '\n';
  }
  return ScreenLines{out};
}

ScreenLines AttributeLetters(const console::VideoMemory& vm, const Window& w, const AttributeLegend& legend) {
  std::string out;
  for (int row = w.r1; row <= w.r2; ++row) {
    for (int col = w.c1; col <= w.c2; ++col) {
      auto letter = legend.find(vm.at(col, row).attr);
      out += letter == legend.end() ? '?' : letter->second;
    }
    out += '\n';
  }
  return ScreenLines{out};
}

ScreenLines Rows(std::initializer_list<std::string_view> rows) {
  std::string out;
  for (std::string_view r : rows) {
    out += r;
    out += '\n';
  }
  return ScreenLines{out};
}

}  // namespace quelt::testing
