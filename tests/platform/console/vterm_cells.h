#pragma once
// The emulator's cells compared with the video memory, character and colour.
#include <gtest/gtest.h>
#include <vterm.h>

#include "platform/console/cp437.h"
#include "platform/console/terminal_caps.h"
#include "platform/console/video_memory.h"
#include "pty_screen.h"

namespace quelt::console::testing {

inline int ColourIndex(const VTermColor& c, int default_index) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return default_index;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -1;
}

// Compares the emulator with the video memory; the number of cells that
// differ, the first few reported.
inline int Mismatches(const PtyScreen& pty, const VideoMemory& vm, int colours) {
  int bad = 0;
  for (int r = 1; r <= vm.rows(); ++r)
    for (int c = 1; c <= vm.columns(); ++c) {
      const Cell want = vm.at(c, r);
      const VTermScreenCell got = pty.CellAt(c, r);
      const int fg = want.attr & 15;
      const int bg = (want.attr >> 4) & 7;
      char32_t ch = Cp437ToUnicode(want.ch);
      // A monochrome display hides black on black, as a monochrome adapter does.
      if (ch == 0 || (colours == 0 && (want.attr & 0x77) == 0)) ch = U' ';
      const char32_t shown = got.chars[0] == 0 ? U' ' : static_cast<char32_t>(got.chars[0]);
      bool ok = shown == ch;
      if (colours == 16) {
        ok = ok && ColourIndex(got.fg, -1) == CursesColour(fg) && ColourIndex(got.bg, -1) == CursesColour(bg) &&
             got.attrs.bold == 0;
      } else if (colours == 8) {
        // Light grey on black is the terminal's default pair.
        ok = ok && ColourIndex(got.fg, 7) == CursesColour(fg & 7) && ColourIndex(got.bg, 0) == CursesColour(bg) &&
             got.attrs.bold == ((fg & 8) != 0);
      }
      if (colours > 0) ok = ok && got.attrs.blink == ((want.attr & 0x80) != 0);
      if (!ok && ++bad <= 5)
        ADD_FAILURE() << "cell " << c << "," << r << ": want char U+" << std::hex << static_cast<unsigned>(ch)
                      << std::dec << " attr " << static_cast<unsigned>(want.attr) << std::hex << ", got U+"
                      << static_cast<unsigned>(shown) << " fg " << std::dec << ColourIndex(got.fg, -2) << " bg "
                      << ColourIndex(got.bg, -2) << " bold " << got.attrs.bold << " blink " << got.attrs.blink;
    }
  return bad;
}

}  // namespace quelt::console::testing
