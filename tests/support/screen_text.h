#pragma once
// A window of the video memory as lines of text, so a screen test can state a
// whole box in a few lines and a failure shows the box as it came out:
//
//   EXPECT_EQ(ScreenText(vm, {25, 9, 30, 10}), Rows({"╒═[■]═",
//                                                   "│ Sta"}));
//
// ScreenText shows each character as the glyph a DOS screen draws for its
// CP437 code, in UTF-8 (code 0 as ␀, so it is told from a space).
// ScreenAttributes shows each cell's attribute as two hex digits, the cells
// of a row parted by single spaces; AttributeLetters shows each as one letter
// of a legend, so a wide box's colours line up under its text.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/console/video_memory.h"

namespace quelt::testing {

// Columns c1 to c2 of rows r1 to r2, all counted from 1 and included.
struct Window {
  int c1 = 1, r1 = 1, c2 = 80, r2 = 25;
};

// Rows of text, each ended by a newline. A failed comparison prints them as
// lines, not as escaped bytes.
struct ScreenLines {
  std::string text;
  friend bool operator==(const ScreenLines&, const ScreenLines&) = default;
};
inline void PrintTo(const ScreenLines& lines, std::ostream* os) { *os << "\n" << lines.text; }

ScreenLines ScreenText(const console::VideoMemory& vm, const Window& w);
ScreenLines ScreenAttributes(const console::VideoMemory& vm, const Window& w);
// An attribute missing from the legend shows as '?'.
using AttributeLegend = std::map<std::uint8_t, char>;
ScreenLines AttributeLetters(const console::VideoMemory& vm, const Window& w, const AttributeLegend& legend);

// The expected side: the rows given, each ended by a newline.
ScreenLines Rows(std::initializer_list<std::string_view> rows);

}  // namespace quelt::testing
