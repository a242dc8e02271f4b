// The word-wrap rule over ten lines of 45, each case a before and after.
#include "toolkit/word_wrap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <random>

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
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }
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
// After Enter before "efgh": "efgh ijkl" directly in front of the former
// line 4, then the words of former lines 4-9 flow nine to a line over lines
// 5-10; the last two words and the former line 10 are gone.
Lines ThreeShortThenFullAfterEnter() {
  Lines l = Ten({"one", "two", "abcd ", "", "efgh ijkl" + Words(0, 6)});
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

const std::string k45w = Repeat('w', 45);
Lines TenW45AfterZ() {
  Lines l(10, k45w);
  l[0] = "Z" + Repeat('w', 44);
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
        WrapCase{
            "OpeningJoinsToolsAndForDos", Ten({"Tools ", "for DOS"}), {1, 4}, Open, Ten({"Tools for DOS"}), {0, 10}},
        WrapCase{"FortyCharactersDoNotTakeASixCharacterWordWithItsSpace",
                 Ten({k40, "abcdef ghi"}),
                 {},
                 Open,
                 Ten({k40, "abcdef ghi"}),
                 {}},
        WrapCase{"FortyCharactersTakeAFourCharacterWordWithItsSpace",
                 Ten({k40, "abcd ghi"}),
                 {},
                 Open,
                 Ten({k40 + "abcd ", "ghi"}),
                 {}},
        WrapCase{"EmptyLineKeepsParagraphsApart",
                 Ten({"First ", "", "Second ", "para"}),
                 {},
                 Open,
                 Ten({"First ", "", "Second para"}),
                 {}},
        WrapCase{"FullyTakenLinesGoAndTheTakingGoesOn",
                 Ten({"a ", "b ", "c ", "d", "", "e"}),
                 {3, 1},
                 Open,
                 Ten({"a b c d", "", "e"}),
                 {0, 7}},
        WrapCase{"LeadingSpacesAreTakenOneAtATime",
                 Ten({Repeat('a', 43), "   word"}),
                 {},
                 Open,
                 Ten({Repeat('a', 43) + "  ", " word"}),
                 {}},
        // A line without a space at its end: one space goes between.
        WrapCase{"LineWithoutTrailingSpaceTakesAWordWithOneSpaceBetween",
                 Ten({"Tools", "for DOS"}),
                 {},
                 Open,
                 Ten({"Tools for DOS"}),
                 {}},
        WrapCase{"TheSpaceBetweenCountsAgainstTheWidth",
                 Ten({Repeat('a', 40), "bcd efg"}),
                 {1, 0},
                 Open,
                 Ten({Repeat('a', 40) + " bcd ", "efg"}),
                 {0, 41}},
        WrapCase{"NoRoomForTheSpaceBetweenTakesNothing",
                 Ten({Repeat('a', 41), "bcd efg"}),
                 {},
                 Open,
                 Ten({Repeat('a', 41), "bcd efg"}),
                 {}},
        WrapCase{"ALastWordAloneFitsWithTheSpaceBetween",
                 Ten({Repeat('a', 41), "bcd", "next"}),
                 {},
                 Open,
                 Ten({Repeat('a', 41) + " bcd", "next"}),
                 {}},
        WrapCase{"LineTenIsCutTo45",
                 Ten({"", "", "", "", "", "", "", "", "", k45x + "yz"}),
                 {9, 46},
                 Open,
                 Ten({"", "", "", "", "", "", "", "", "", k45x}),
                 {9, 45}},
        // Typing.
        WrapCase{"TypingOnAFullLineMovesItsLastWordIntoANewLine",
                 Ten({k45words, "", "next"}),
                 {0, 45},
                 TypeAt('x'),
                 Ten({Repeat('a', 40) + " ", "bbbbx", "", "next"}),
                 {1, 5}},
        WrapCase{"TypingOnAFullLineMovesItsLastWordInFrontOfTheNext",
                 Ten({k45words, "next"}),
                 {0, 45},
                 TypeAt('x'),
                 Ten({Repeat('a', 40) + " ", "bbbbxnext"}),
                 {1, 5}},
        WrapCase{"TypingInsideAFullLineKeepsTheCursorOnIt",
                 Ten({k45words}),
                 {0, 3},
                 TypeAt('x'),
                 Ten({"aaax" + Repeat('a', 37) + " ", "bbbb"}),
                 {0, 4}},
        WrapCase{"A46thCharacterWithoutSpacesGoesToTheNextLine",
                 Ten({k45x}),
                 {0, 45},
                 TypeAt('y'),
                 Ten({k45x, "y"}),
                 {1, 1}},
        WrapCase{"A46thCharacterWithoutSpacesInFrontOfText",
                 Ten({k45x, "next"}),
                 {0, 45},
                 TypeAt('y'),
                 Ten({k45x, "ynext"}),
                 {1, 1}},
        WrapCase{"TextPushedPastLineTenIsDropped", TenFull(), {0, 0}, TypeAt('Z'), TenFullAfterZ(), {0, 1}},
        // Ten lines without a space: each line passes its last character on,
        // and only the last character of line 10 is lost.
        WrapCase{"InsertingIntoTenLinesWithoutSpacesDropsOneCharacter",
                 Lines(10, k45w),
                 {0, 0},
                 TypeAt('Z'),
                 TenW45AfterZ(),
                 {0, 1}},
        WrapCase{"CutTextThatFitsStopsTheReflow",
                 Ten({k45words + "x", "short", "abc", "def"}),
                 {0, 46},
                 EditOf(0, false),
                 Ten({Repeat('a', 40) + " ", "bbbbxshort", "abc", "def"}),
                 {1, 5}},
        // Deleting: the line above takes back what fits, up to the paragraph's end.
        WrapCase{"ShortenedLineGivesItsFirstWordToTheLineAbove",
                 Ten({k40, "abcd efgh ", "ijkl", "", "mn", "op"}),
                 {1, 2},
                 EditOf(1, true),
                 Ten({k40 + "abcd ", "efgh ijkl", "", "mn", "op"}),
                 {0, 42}},
        WrapCase{
            "EmptyLineAboveIsNoStart", Ten({"", "abc ", "def"}), {1, 0}, EditOf(1, true), Ten({"", "abc def"}), {1, 0}},
        // Enter.
        WrapCase{"EnterMidLineThreeWithLinesFourToTenFull",
                 ThreeShortThenFull(),
                 {2, 5},
                 Enter,
                 ThreeShortThenFullAfterEnter(),
                 {4, 0}},
        WrapCase{"EnterAtLineEndBeforeAnEmptyLineLeavesTheNextParagraph",
                 Ten({"abc", "", "def ", "ghi"}),
                 {0, 3},
                 Enter,
                 Ten({"abc", "", "", "def ", "ghi"}),
                 {2, 0}},
        // The cut-off text goes into the empty line that followed, and the
        // rule runs from there: the paragraph below joins it, and no line is
        // pushed off the end.
        WrapCase{"EnterBeforeAnEmptyLinePutsTheCutOffTextIntoIt",
                 Ten({"one two", "", "three"}),
                 {0, 4},
                 Enter,
                 Ten({"one ", "", "two three"}),
                 {2, 0}},
        WrapCase{"EnterBeforeAnEmptyLineLosesNoLineOfText",
                 Ten({"abc def", "", "p3", "", "p5", "", "p7", "", "p9"}),
                 {0, 4},
                 Enter,
                 Ten({"abc ", "", "def p3", "", "p5", "", "p7", "", "p9"}),
                 {2, 0}},
        // Line 10 is cut after character 45, never at a space.
        WrapCase{"TextCutOffOntoLine10KeepsAll45Characters",
                 Ten({"", "", "", "", "", "", "", "", "z" + Repeat('a', 10) + " " + Repeat('b', 34),
                      "ddddd " + Repeat('e', 39)}),
                 {8, 1},
                 EditOf(8, false),
                 Ten({"", "", "", "", "", "", "", "", "z" + Repeat('a', 10) + " ", Repeat('b', 34) + "ddddd eeeee"}),
                 {8, 1}},
        WrapCase{"EnterOnLineNineDoesNothing",
                 Ten({"", "", "", "", "", "", "", "", "ab cd", "ef"}),
                 {8, 2},
                 Enter,
                 Ten({"", "", "", "", "", "", "", "", "ab cd", "ef"}),
                 {8, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The text across an edit ---
//
// The rule moves text between lines and adds nothing but the one space
// between a line without a space at its end and a word it takes: read line
// after line, the text after a reflow is the text before it, in order, with
// only such spaces added (and, where text falls off line 10, its end gone).

// The characters of the lines in order, each marked when a line end lies
// just before it.
struct FlowedText {
  std::string text;
  std::vector<bool> after_line_end;
};
FlowedText Flow(const Lines& lines) {
  FlowedText flowed;
  bool line_end = false;
  for (const auto& line : lines) {
    for (char ch : line) {
      flowed.text.push_back(ch);
      flowed.after_line_end.push_back(line_end);
      line_end = false;
    }
    line_end = !flowed.text.empty();
  }
  return flowed;
}

std::string Shown(const Lines& lines) {
  std::string s;
  for (const auto& line : lines) s += "[" + line + "]\n";
  return s;
}

// `edited` is the text as the edit left it before the reflow, `after` the
// text after it. With `drops`, the end of the text may be gone.
void ExpectTextKeptInOrder(const Lines& edited, const Lines& after, bool drops = false) {
  SCOPED_TRACE("edited:\n" + Shown(edited) + "after:\n" + Shown(after));
  const FlowedText was = Flow(edited);
  const FlowedText now = Flow(after);
  std::size_t i = 0;
  for (std::size_t j = 0; j < now.text.size(); ++j) {
    if (i < was.text.size() && now.text[j] == was.text[i]) {
      ++i;
      continue;
    }
    // The one added space: where a line end parted two characters that are
    // not spaces, and now between them on one line.
    const bool added = now.text[j] == ' ' && i > 0 && i < was.text.size() && was.after_line_end[i] &&
                       was.text[i - 1] != ' ' && was.text[i] != ' ' && !now.after_line_end[j] &&
                       j + 1 < now.text.size() && !now.after_line_end[j + 1];
    ASSERT_TRUE(added) << "character " << j << " after, " << i << " before";
  }
  if (!drops) {
    EXPECT_EQ(i, was.text.size()) << "text lost";
  }
}

Lines EnterAt(Lines lines, TextPos at) {
  std::string& line = lines[static_cast<std::size_t>(at.line)];
  std::string cut = line.substr(static_cast<std::size_t>(at.col));
  line.resize(static_cast<std::size_t>(at.col));
  lines.insert(lines.begin() + at.line + 1, cut);
  return lines;
}

struct FlowCase {
  const char* name;
  Lines before;
  TextPos cursor_before;
  std::function<void(Lines&, TextPos&)> act;
  Lines edited;  // before the reflow
  Lines after;
  TextPos cursor_after;
  bool drops = false;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }
};

class TextFlowTest : public ::testing::TestWithParam<FlowCase> {};

TEST_P(TextFlowTest, KeepsTheTextInOrderAddingOnlyTheSpaceOfATakenWord) {
  const FlowCase& c = GetParam();
  Lines lines = c.before;
  TextPos cursor = c.cursor_before;
  c.act(lines, cursor);
  EXPECT_EQ(lines, c.after);
  EXPECT_EQ(cursor, c.cursor_after);
  ExpectTextKeptInOrder(c.edited, lines, c.drops);
}

const std::string kZ = "ZQQ";
std::string A(int n) { return Repeat('a', n); }
std::string Y(int n) { return Repeat('y', n); }

// Around the width: the text in front of the next line 44, 45 or 46 long. A
// line takes a word (joined length 44, 45, 46); text cut off a line goes
// directly in front of the next; so does Enter's cut-off text.
INSTANTIATE_TEST_SUITE_P(
    AroundTheWidth, TextFlowTest,
    ::testing::Values(
        FlowCase{"TakeToLength44", Ten({A(41), "bc"}), {}, Open, Ten({A(41), "bc"}), Ten({A(41) + " bc"}), {}},
        FlowCase{"TakeToLength45", Ten({A(42), "bc"}), {}, Open, Ten({A(42), "bc"}), Ten({A(42) + " bc"}), {}},
        FlowCase{"NoTakeToLength46", Ten({A(43), "bc"}), {}, Open, Ten({A(43), "bc"}), Ten({A(43), "bc"}), {}},
        FlowCase{"CutOffTextOf44InFront",
                 Ten({"a " + Y(44), kZ}),
                 {0, 46},
                 EditOf(0, false),
                 Ten({"a " + Y(44), kZ}),
                 Ten({"a ", Y(44) + "Z", "QQ"}),
                 {1, 44}},
        FlowCase{"CutOffTextOf45InFront",
                 Ten({"a " + Y(45), kZ}),
                 {0, 47},
                 EditOf(0, false),
                 Ten({"a " + Y(45), kZ}),
                 Ten({"a ", Y(45), kZ}),
                 {1, 45}},
        FlowCase{"CutOffTextOf46InFront",
                 Ten({"a " + Y(46), kZ}),
                 {0, 48},
                 EditOf(0, false),
                 Ten({"a " + Y(46), kZ}),
                 Ten({"a ", Y(45), "y" + kZ}),
                 {2, 1}},
        FlowCase{"EntersTextOf44InFront",
                 Ten({Y(44), kZ}),
                 {0, 0},
                 Enter,
                 EnterAt(Ten({Y(44), kZ}), {0, 0}),
                 Ten({"", "", Y(44) + "Z", "QQ"}),
                 {2, 0}},
        FlowCase{"EntersTextOf45InFront",
                 Ten({Y(45), kZ}),
                 {0, 0},
                 Enter,
                 EnterAt(Ten({Y(45), kZ}), {0, 0}),
                 Ten({"", "", Y(45), kZ}),
                 {2, 0}},
        FlowCase{"EntersTextOf46InFront",
                 Ten({Y(46), kZ}),
                 {0, 0},
                 Enter,
                 EnterAt(Ten({Y(46), kZ}), {0, 0}),
                 Ten({"", "", Y(45), "y" + kZ}),
                 {2, 0}},
        // Enter before the last letters of a word, a full word below: the
        // rest and the full word run on together, cut at the width.
        FlowCase{"EnterBeforeAFullWord",
                 Ten({"iiiiiX", Y(45), kZ}),
                 {0, 3},
                 Enter,
                 EnterAt(Ten({"iiiiiX", Y(45), kZ}), {0, 3}),
                 Ten({"iii", "", "iiX" + Y(42), "yyy" + kZ}),
                 {2, 0}},
        // Typing on a full line: its last word goes in front of a full word,
        // which passes its end on in front of the next line in turn.
        FlowCase{"TypingPushesAFullWordOnward",
                 Ten({"a " + Y(43), Repeat('z', 45), kZ}),
                 {0, 45},
                 TypeAt('y'),
                 Ten({"a " + Y(44), Repeat('z', 45), kZ}),
                 Ten({"a ", Y(44) + "z", Repeat('z', 44) + "Z", "QQ"}),
                 {1, 44}},
        // The last line: what goes beyond its width is dropped.
        FlowCase{"OnTheLastLineTheEndIsDropped",
                 Ten({"", "", "", "", "", "", "", "", "b " + Y(44), kZ}),
                 {8, 46},
                 EditOf(8, false),
                 Ten({"", "", "", "", "", "", "", "", "b " + Y(44), kZ}),
                 Ten({"", "", "", "", "", "", "", "", "b ", Y(44) + "Z"}),
                 {9, 44},
                 true}),
    [](const auto& info) { return std::string(info.param.name); });

// Many texts, opened and then edited by typing, Del and Enter as the text
// area does it: after every step the text holds as above. A run stops once
// text nears line 10, beyond which it may be dropped.
TEST(TextFlowSweep, EditsKeepTheTextInOrder) {
  std::mt19937 random(45);
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int steps = 0;
  for (int round = 0; round < 3000; ++round) {
    Lines lines(10);
    for (int l = below(5); l >= 0; --l) {
      std::string line;
      while (true) {
        int length = below(6) == 0 ? 30 + below(16) : 1 + below(12);
        if (!line.empty() && line.size() + 1 + static_cast<std::size_t>(length) > 45) break;
        if (!line.empty()) line += ' ';
        line += std::string(static_cast<std::size_t>(length), static_cast<char>('a' + below(26)));
        if (below(3) == 0) break;
      }
      if (below(3) == 0 && line.size() < 45) line += ' ';
      lines[static_cast<std::size_t>(below(6))] = line;
    }
    Lines edited = lines;
    TextPos cursor{};
    ReflowOnOpening(lines, kWidth, &cursor);
    ExpectTextKeptInOrder(edited, lines);
    // An edit inserts up to three lines, each losing the last line's text.
    auto room = [&lines] { return lines[7].empty() && lines[8].empty() && lines[9].empty(); };
    for (int step = 0; step < 40 && room() && !HasFailure(); ++step, ++steps) {
      TextPos at{below(7), 0};
      std::string& line = lines[static_cast<std::size_t>(at.line)];
      at.col = below(static_cast<int>(line.size()) + 1);
      SCOPED_TRACE("at " + std::to_string(at.line) + "," + std::to_string(at.col) + " before:\n" + Shown(lines));
      if (below(4) == 0) {
        edited = EnterAt(lines, at);
        BreakLine(lines, at, kWidth);
      } else if (below(5) == 0 && at.col < static_cast<int>(line.size())) {
        // Del: the line above may take words back.
        line.erase(static_cast<std::size_t>(at.col), 1);
        edited = lines;
        ReflowAfterEdit(lines, at.line, kWidth, &at, true);
      } else {
        line.insert(static_cast<std::size_t>(at.col), 1, below(5) == 0 ? ' ' : static_cast<char>('A' + below(26)));
        edited = lines;
        TextPos c{at.line, at.col + 1};
        if (line.size() > 45) ReflowAfterEdit(lines, at.line, kWidth, &c);
      }
      ExpectTextKeptInOrder(edited, lines);
      for (const auto& l : lines) ASSERT_LE(l.size(), 45u);
    }
    ASSERT_FALSE(HasFailure()) << "round " << round;
  }
  EXPECT_GT(steps, 20000);
}

TEST(SeparatorBetween, OnlyBetweenTwoWordCharacters) {
  EXPECT_EQ(SeparatorBetween("ab", "cd"), 1);
  EXPECT_EQ(SeparatorBetween("ab ", "cd"), 0);
  EXPECT_EQ(SeparatorBetween("ab", " cd"), 0);
  EXPECT_EQ(SeparatorBetween("", "cd"), 0);
  EXPECT_EQ(SeparatorBetween("ab", ""), 0);
}

}  // namespace
}  // namespace quelt::toolkit
