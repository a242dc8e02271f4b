/*
 * Checks how the parameters and final byte of an SGR mouse report become an Event, or no event at
 * all. A single parameterised test feeds each table row to ParseSgrMouse and compares the whole
 * optional result, so kind, position and button must all agree. Rows that expect nullopt cover
 * both well-formed reports that give no event and malformed text.
 */
#include "platform/console/sgr_mouse.h"

#include <gtest/gtest.h>

namespace quelt::console {
namespace {

using B = Event::Button;

struct SgrCase {
  const char* params;
  char final_byte;
  std::optional<Event> expected;
  // GoogleTest prints a failing parameter through this, so a case reads as 0;1;1M rather than as
  // raw bytes.
  friend std::ostream& operator<<(std::ostream& os, const SgrCase& c) { return os << c.params << c.final_byte; }
};

class SgrMouse : public ::testing::TestWithParam<SgrCase> {};

TEST_P(SgrMouse, ReportGivesEvent) {
  EXPECT_EQ(ParseSgrMouse(GetParam().params, GetParam().final_byte), GetParam().expected) << GetParam().params;
}

// The first number is a sum of bits: 35 is 32 for motion plus 3 for no button, and 24 is 8 plus
// 16, two modifier bits that leave button 0, the left one. Positions count from 1, so column 0
// gives no event.
INSTANTIATE_TEST_SUITE_P(Cases, SgrMouse,
                         ::testing::Values(SgrCase{"0;1;1", 'M', Event::Press(1, 1, B::Left)},
                                           SgrCase{"1;80;25", 'M', Event::Press(80, 25, B::Middle)},
                                           SgrCase{"2;40;12", 'M', Event::Press(40, 12, B::Right)},
                                           SgrCase{"0;40;12", 'm', Event::Release(40, 12, B::Left)},
                                           SgrCase{"2;40;12", 'm', Event::Release(40, 12, B::Right)},
                                           SgrCase{"32;41;12", 'M', Event::Move(41, 12, B::Left)},
                                           SgrCase{"35;41;12", 'M', Event::Move(41, 12, B::None)},
                                           SgrCase{"16;5;6", 'M', Event::Press(5, 6, B::Left)},  // with Ctrl
                                           SgrCase{"24;300;200", 'M', Event::Press(300, 200, B::Left)},
                                           SgrCase{"64;1;1", 'M', std::nullopt},  // wheel
                                           SgrCase{"65;1;1", 'M', std::nullopt}, SgrCase{"3;1;1", 'M', std::nullopt},
                                           SgrCase{"0;0;1", 'M', std::nullopt}, SgrCase{"0;1", 'M', std::nullopt},
                                           SgrCase{"0;1;1;1", 'M', std::nullopt}, SgrCase{"0;a;1", 'M', std::nullopt},
                                           SgrCase{";1;1", 'M', std::nullopt}, SgrCase{"0;1;1", 'x', std::nullopt},
                                           SgrCase{"0;99999999999;1", 'M', std::nullopt}));

}  // namespace
}  // namespace quelt::console
