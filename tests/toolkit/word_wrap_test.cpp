// The word-wrap rule over ten lines of 45, each case a before and after.
#include "toolkit/word_wrap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace quelt::toolkit {
namespace {

constexpr int kWidth = 45;
using Lines = std::vector<std::string>;

// Ten lines: the given ones first, the rest empty.
Lines Ten(std::initializer_list<std::string> given) {
  Lines lines(given);
  lines.resize(10);
  return lines;
}

// Word n: four digits.
std::string Word(int n) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04d", n);
  return buf;
}
// Words first..last, each followed by one space.
std::string Words(int first, int last) {
  std::string s;
  for (int n = first; n <= last; ++n) s += Word(n) + " ";
  return s;
}
// Nine words per line: a full line of 45 with a space at its end.
std::string FullLine(int k) { return Words(9 * k, 9 * k + 8); }

struct WrapCase {
  const char* name;
  Lines before;
  TextPos cursor_before;
  // The edit and reflow under test.
  std::function<void(Lines&, TextPos&)> act;
  Lines after;
  TextPos cursor_after;
};

void Open(Lines& l, TextPos& c) { ReflowOnOpening(l, kWidth, &c); }
// A character typed at the cursor in insert mode, then the reflow of its line.
auto TypeAt(char ch) {
  return [ch](Lines& l, TextPos& c) {
    auto& line = l[static_cast<std::size_t>(c.line)];
    line.insert(static_cast<std::size_t>(c.col), 1, ch);
    ++c.col;
    ReflowAfterEdit(l, c.line, kWidth, &c);
  };
}
auto EditOf(int changed, bool from_above) {
  return [=](Lines& l, TextPos& c) { ReflowAfterEdit(l, changed, kWidth, &c, from_above); };
}
void Enter(Lines& l, TextPos& c) { c = BreakLine(l, c, kWidth); }

std::string Repeat(char ch, int n) { return std::string(static_cast<std::size_t>(n), ch); }

// Lines 4-10 of words 0..62, nine to a line.
Lines ThreeShortThenFull() {
  Lines l = Ten({"one", "two", "abcd efgh ijkl"});
  for (int k = 0; k < 7; ++k) l[static_cast<std::size_t>(3 + k)] = FullLine(k);
  return l;
}
// After Enter before "efgh": "efgh ijkl" then the words of former lines 4-9
// flow nine to a line over lines 5-10; the last two words and the former
// line 10 are gone.
Lines ThreeShortThenFullAfterEnter() {
  Lines l = Ten({"one", "two", "abcd ", "", "efgh ijkl " + Words(0, 6)});
  for (int k = 0; k < 5; ++k) l[static_cast<std::size_t>(5 + k)] = Words(7 + 9 * k, 15 + 9 * k);
  return l;
}

Lines TenFull() {
  Lines l(10);
  for (int k = 0; k < 10; ++k) l[static_cast<std::size_t>(k)] = FullLine(k);
  return l;
}
// "Z" typed before word 0: each line's last word moves to the front of the
// next line, and the last word of line 10 (word 89) is dropped.
Lines TenFullAfterZ() {
  Lines l(10);
  l[0] = std::string("Z") + Words(0, 7);
  for (int k = 1; k < 10; ++k) l[static_cast<std::size_t>(k)] = Words(9 * k - 1, 9 * k + 7);
  return l;
}

const std::string k40 = Repeat('a', 39) + " ";  // 40 characters ending with a space
const std::string k45x = Repeat('x', 45);
const std::string k45words = Repeat('a', 40) + " bbbb";

class WrapRuleTest : public ::testing::TestWithParam<WrapCase> {};

TEST_P(WrapRuleTest, GivesTheLinesAndCursorExpected) {
  const WrapCase& c = GetParam();
  Lines lines = c.before;
  TextPos cursor = c.cursor_before;
  c.act(lines, cursor);
  EXPECT_EQ(lines, c.after);
  EXPECT_EQ(cursor, c.cursor_after);
  for (const auto& line : lines) EXPECT_LE(line.size(), 45u) << line;
  EXPECT_EQ(lines.size(), 10u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapRuleTest,
    ::testing::Values(
        // Opening: only the taking part acts.
        WrapCase{"OpeningJoinsToolsAndForDos", Ten({"Tools ", "for DOS"}), {1, 4}, Open, Ten({"Tools for DOS"}), {0, 10}},
        WrapCase{"FortyCharactersDoNotTakeASixCharacterWordWithItsSpace", Ten({k40, "abcdef ghi"}), {}, Open,
                 Ten({k40, "abcdef ghi"}), {}},
        WrapCase{"FortyCharactersTakeAFourCharacterWordWithItsSpace", Ten({k40, "abcd ghi"}), {}, Open,
                 Ten({k40 + "abcd ", "ghi"}), {}},
        WrapCase{"EmptyLineKeepsParagraphsApart", Ten({"First ", "", "Second ", "para"}), {}, Open,
                 Ten({"First ", "", "Second para"}), {}},
        WrapCase{"FullyTakenLinesGoAndTheTakingGoesOn", Ten({"a ", "b ", "c ", "d", "", "e"}), {3, 1}, Open,
                 Ten({"a b c d", "", "e"}), {0, 7}},
        WrapCase{"LeadingSpacesAreTakenOneAtATime", Ten({Repeat('a', 43), "   word"}), {}, Open,
                 Ten({Repeat('a', 43) + "  ", " word"}), {}},
        // A line without a space at its end: one space goes between.
        WrapCase{"LineWithoutTrailingSpaceTakesAWordWithOneSpaceBetween", Ten({"Tools", "for DOS"}), {}, Open,
                 Ten({"Tools for DOS"}), {}},
        WrapCase{"TheSpaceBetweenCountsAgainstTheWidth", Ten({Repeat('a', 40), "bcd efg"}), {1, 0}, Open,
                 Ten({Repeat('a', 40) + " bcd ", "efg"}), {0, 41}},
        WrapCase{"NoRoomForTheSpaceBetweenTakesNothing", Ten({Repeat('a', 41), "bcd efg"}), {}, Open,
                 Ten({Repeat('a', 41), "bcd efg"}), {}},
        WrapCase{"ALastWordAloneFitsWithTheSpaceBetween", Ten({Repeat('a', 41), "bcd", "next"}), {}, Open,
                 Ten({Repeat('a', 41) + " bcd", "next"}), {}},
        WrapCase{"LineTenIsCutTo45", Ten({"", "", "", "", "", "", "", "", "", k45x + "yz"}), {9, 46}, Open,
                 Ten({"", "", "", "", "", "", "", "", "", k45x}), {9, 45}},
        // Typing.
        WrapCase{"TypingOnAFullLineMovesItsLastWordIntoANewLine", Ten({k45words, "", "next"}), {0, 45}, TypeAt('x'),
                 Ten({Repeat('a', 40) + " ", "bbbbx", "", "next"}), {1, 5}},
        WrapCase{"TypingOnAFullLineMovesItsLastWordInFrontOfTheNext", Ten({k45words, "next"}), {0, 45}, TypeAt('x'),
                 Ten({Repeat('a', 40) + " ", "bbbbx next"}), {1, 5}},
        WrapCase{"TypingInsideAFullLineKeepsTheCursorOnIt", Ten({k45words}), {0, 3}, TypeAt('x'),
                 Ten({"aaax" + Repeat('a', 37) + " ", "bbbb"}), {0, 4}},
        WrapCase{"A46thCharacterWithoutSpacesGoesToTheNextLine", Ten({k45x}), {0, 45}, TypeAt('y'),
                 Ten({k45x, "y"}), {1, 1}},
        WrapCase{"A46thCharacterWithoutSpacesInFrontOfText", Ten({k45x, "next"}), {0, 45}, TypeAt('y'),
                 Ten({k45x, "y next"}), {1, 1}},
        WrapCase{"TextPushedPastLineTenIsDropped", TenFull(), {0, 0}, TypeAt('Z'), TenFullAfterZ(), {0, 1}},
        WrapCase{"CutTextThatFitsStopsTheReflow", Ten({k45words + "x", "short", "abc", "def"}), {0, 46},
                 EditOf(0, false), Ten({Repeat('a', 40) + " ", "bbbbx short", "abc", "def"}), {1, 5}},
        // Deleting: the line above takes back what fits, up to the paragraph's end.
        WrapCase{"ShortenedLineGivesItsFirstWordToTheLineAbove", Ten({k40, "abcd efgh ", "ijkl", "", "mn", "op"}), {1, 2},
                 EditOf(1, true), Ten({k40 + "abcd ", "efgh ijkl", "", "mn", "op"}), {0, 42}},
        WrapCase{"EmptyLineAboveIsNoStart", Ten({"", "abc ", "def"}), {1, 0}, EditOf(1, true), Ten({"", "abc def"}),
                 {1, 0}},
        // Enter.
        WrapCase{"EnterMidLineThreeWithLinesFourToTenFull", ThreeShortThenFull(), {2, 5}, Enter,
                 ThreeShortThenFullAfterEnter(), {4, 0}},
        WrapCase{"EnterAtLineEndBeforeAnEmptyLineLeavesTheNextParagraph", Ten({"abc", "", "def ", "ghi"}), {0, 3}, Enter,
                 Ten({"abc", "", "", "def ", "ghi"}), {2, 0}},
        WrapCase{"EnterBeforeAnEmptyLineKeepsTheParagraphsApart", Ten({"one two", "", "three"}), {0, 4}, Enter,
                 Ten({"one ", "", "two", "", "three"}), {2, 0}},
        WrapCase{"EnterOnLineNineDoesNothing", Ten({"", "", "", "", "", "", "", "", "ab cd", "ef"}), {8, 2}, Enter,
                 Ten({"", "", "", "", "", "", "", "", "ab cd", "ef"}), {8, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SeparatorBetween, OnlyBetweenTwoWordCharacters) {
  EXPECT_EQ(SeparatorBetween("ab", "cd"), 1);
  EXPECT_EQ(SeparatorBetween("ab ", "cd"), 0);
  EXPECT_EQ(SeparatorBetween("ab", " cd"), 0);
  EXPECT_EQ(SeparatorBetween("", "cd"), 0);
  EXPECT_EQ(SeparatorBetween("ab", ""), 0);
}

}  // namespace
}  // namespace quelt::toolkit
