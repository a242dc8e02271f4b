// Enter on line 8, the last line with two lines below it: the cut-off text
// goes to line 10, in front of what line 9 held, and what line 10 held is
// lost. Line 8 is where the guard on the number of lines left decides.
#include <gtest/gtest.h>

#include <array>

#include "platform/console/key_codes.h"
#include "toolkit/text_area.h"

namespace quelt::toolkit {
namespace {

using Store = std::array<std::string, 10>;

struct EnterCase {
  const char* name;
  Store before;
  int column;  // where on line 8 Enter is pressed, from 1
  Store after;
  friend void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }
};

// Seven lines of 45 that take nothing from each other, then lines 8 to 10.
Store SevenFullThen(const std::string& eight, const std::string& nine, const std::string& ten) {
  Store s;
  for (int i = 0; i < 7; ++i) s[static_cast<std::size_t>(i)] = std::string(45, static_cast<char>('a' + i));
  s[7] = eight;
  s[8] = nine;
  s[9] = ten;
  return s;
}

class TextAreaEnterOnLine8Test : public ::testing::TestWithParam<EnterCase> {};

TEST_P(TextAreaEnterOnLine8Test, MovesTheRestToLine10) {
  const EnterCase& c = GetParam();
  Store store = c.before;
  BoundLines lines(store);
  TextAreaModel m(lines, 45, 9);
  m.Open();
  for (int i = 1; i < 8; ++i) ASSERT_EQ(m.Key(keys::kDown, keys::kF10), TextAreaModel::Outcome::Continue);
  for (int i = 1; i < c.column; ++i) ASSERT_EQ(m.Key(keys::kRight, keys::kF10), TextAreaModel::Outcome::Continue);
  ASSERT_EQ(m.line() + 1, 8);
  ASSERT_EQ(m.Key(keys::kEnter, keys::kF10), TextAreaModel::Outcome::Continue);
  m.StoreLine();
  EXPECT_EQ(store, c.after);
  EXPECT_EQ(m.line() + 1, 10);
  EXPECT_EQ(m.col() + 1, 1);
  EXPECT_EQ(m.first() + 1, 2) << "line 10 is shown, on the last row";
}

INSTANTIATE_TEST_SUITE_P(Cases, TextAreaEnterOnLine8Test,
                         ::testing::Values(
                             // Nothing here breaks between words: line 10 keeps what fits.
                             EnterCase{"TheRestGoesInFrontOfLine9AndWhatFallsOffLine10IsLost",
                                       SevenFullThen(std::string(45, 'h'), std::string(45, 'i'), std::string(45, 'j')),
                                       41, SevenFullThen(std::string(40, 'h'), "", "hhhhh" + std::string(40, 'i'))},
                             EnterCase{"BeforeAnEmptyLine9TheRestTakesLine10", SevenFullThen("hhhh tail", "", "ten"), 6,
                                       SevenFullThen("hhhh ", "", "tail")},
                             EnterCase{"AtColumn1TheWholeLineMovesDown",
                                       SevenFullThen(std::string(45, 'h'), std::string(45, 'i'), std::string(45, 'j')),
                                       1, SevenFullThen("", "", std::string(45, 'h'))}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelt::toolkit
