// The screen-text helper: glyphs, attributes and the window's edges.
#include "support/screen_text.h"

#include <gtest/gtest.h>

namespace quelt::testing {
namespace {

TEST(ScreenText, ShowsTheWindowAsGlyphsRowByRow) {
  console::VideoMemory vm;
  vm.at(2, 2) = {201, 0x1F};
  vm.at(3, 2) = {'A', 0x4E};
  vm.at(4, 2) = {0, 0x07};
  vm.at(2, 3) = {176, 0x70};
  vm.at(3, 3) = {8, 0x07};
  vm.at(5, 3) = {'x', 0x07};  // outside the window
  EXPECT_EQ(ScreenText(vm, {2, 2, 4, 3}), Rows({"╔A␀", "░◘ "}));
  EXPECT_EQ(ScreenAttributes(vm, {2, 2, 4, 3}), Rows({"1F 4E 07", "70 07 07"}));
  EXPECT_EQ(AttributeLetters(vm, {2, 2, 4, 3}, {{0x1F, 'W'}, {0x07, '.'}}), Rows({"W?.", "?.."}));
}

TEST(ScreenText, RowsEndEachLine) { EXPECT_EQ(Rows({"ab", "c"}).text, "ab\nc\n"); }

}  // namespace
}  // namespace quelt::testing
