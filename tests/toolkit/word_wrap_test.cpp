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
                 Ten({Repeat('a', 40) + " ", "bbbbx next"}),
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
                 Ten({k45x, "y next"}),
                 {1, 1}},
        WrapCase{"TextPushedPastLineTenIsDropped", TenFull(), {0, 0}, TypeAt('Z'), TenFullAfterZ(), {0, 1}},
        WrapCase{"CutTextThatFitsStopsTheReflow",
                 Ten({k45words + "x", "short", "abc", "def"}),
                 {0, 46},
                 EditOf(0, false),
                 Ten({Repeat('a', 40) + " ", "bbbbx short", "abc", "def"}),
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
        WrapCase{"EnterBeforeAnEmptyLineKeepsTheParagraphsApart",
                 Ten({"one two", "", "three"}),
                 {0, 4},
                 Enter,
                 Ten({"one ", "", "two", "", "three"}),
                 {2, 0}},
        WrapCase{"EnterOnLineNineDoesNothing",
                 Ten({"", "", "", "", "", "", "", "", "ab cd", "ef"}),
                 {8, 2},
                 Enter,
                 Ten({"", "", "", "", "", "", "", "", "ab cd", "ef"}),
                 {8, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// --- The space put between joined text ---
//
// It only keeps two words apart: between two words on one line it is one
// blank, and where a line end falls between them it is not there at all.

// The words of a text in order, each with the blanks since the word before
// (or the start) and whether a line end lies between.
struct SpacedWord {
  std::string text;
  int blanks_before = 0;
  bool line_end_before = true;
};
std::vector<SpacedWord> WordsOf(const Lines& lines) {
  std::vector<SpacedWord> words;
  SpacedWord next;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    if (l > 0) next.line_end_before = true;
    const std::string& line = lines[l];
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == ' ') {
        ++next.blanks_before;
        ++i;
        continue;
      }
      std::size_t end = std::min(line.find(' ', i), line.size());
      next.text = line.substr(i, end - i);
      words.push_back(next);
      next = SpacedWord{"", 0, false};
      i = end;
    }
  }
  next.text = "";  // what follows the last word
  words.push_back(next);
  return words;
}

// `edited` is the text as the edit left it before the reflow, `after` the
// text after it. No word is lost, split or joined; typed blanks stay as many
// as they were; two words that only a line end kept apart get one blank
// when they come onto one line and none when a line end still parts them.
// A word longer than the width is cut where it must: its pieces count as
// the one word. With `drops`, text beyond the last line may be gone: only
// the words that are left are checked.
std::string Shown(const Lines& lines) {
  std::string s;
  for (const auto& line : lines) s += "[" + line + "]\n";
  return s;
}

void ExpectWordsKeptApartByOneBlankAtMost(const Lines& edited, const Lines& after, bool drops = false) {
  SCOPED_TRACE("edited:\n" + Shown(edited) + "after:\n" + Shown(after));
  std::vector<SpacedWord> was = WordsOf(edited);
  std::vector<SpacedWord> now = WordsOf(after);
  for (std::size_t k = 0; k + 1 < now.size() && k < was.size(); ++k)
    while (was[k].text.size() > static_cast<std::size_t>(kWidth) && now[k].text.size() < was[k].text.size() &&
           k + 2 < now.size() && now[k + 1].line_end_before && now[k + 1].blanks_before == 0) {
      now[k].text += now[k + 1].text;
      now.erase(now.begin() + static_cast<std::ptrdiff_t>(k) + 1);
    }
  if (drops) {
    ASSERT_LE(now.size(), was.size());
    now.pop_back();
    was.resize(now.size());
  }
  ASSERT_EQ(now.size(), was.size()) << "words lost or joined";
  for (std::size_t k = 0; k < was.size(); ++k) {
    ASSERT_EQ(now[k].text, was[k].text) << "word " << k;
    int want = was[k].blanks_before > 0 ? was[k].blanks_before : (now[k].line_end_before ? 0 : 1);
    if (k == 0 || k + 1 == was.size()) want = was[k].blanks_before;  // before the first, after the last
    EXPECT_EQ(now[k].blanks_before, want) << "blanks before word " << k << " \"" << now[k].text << "\"";
  }
}

Lines EnterAt(Lines lines, TextPos at) {
  std::string& line = lines[static_cast<std::size_t>(at.line)];
  std::string cut = line.substr(static_cast<std::size_t>(at.col));
  line.resize(static_cast<std::size_t>(at.col));
  lines.insert(lines.begin() + at.line + 1, cut);
  return lines;
}

struct JointCase {
  const char* name;
  Lines before;
  TextPos cursor_before;
  std::function<void(Lines&, TextPos&)> act;
  Lines edited;  // before the reflow
  Lines after;
  TextPos cursor_after;
  bool drops = false;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const JointCase& c, std::ostream* os) { *os << c.name; }
};

class JoinedTextTest : public ::testing::TestWithParam<JointCase> {};

TEST_P(JoinedTextTest, TheSpaceBetweenNeverStartsOrEndsALine) {
  const JointCase& c = GetParam();
  Lines lines = c.before;
  TextPos cursor = c.cursor_before;
  c.act(lines, cursor);
  EXPECT_EQ(lines, c.after);
  EXPECT_EQ(cursor, c.cursor_after);
  ExpectWordsKeptApartByOneBlankAtMost(c.edited, lines, c.drops);
}

const std::string kZ = "ZQQ";
std::string A(int n) { return Repeat('a', n); }
std::string Y(int n) { return Repeat('y', n); }

// Around the width: the text in front of the joint 44, 45 or 46 long. A
// line takes a word (joined length 44, 45, 46); text cut off a line goes in
// front of the next; Enter's cut-off text goes in front of the line below.
INSTANTIATE_TEST_SUITE_P(
    AroundTheWidth, JoinedTextTest,
    ::testing::Values(
        JointCase{"TakeToLength44", Ten({A(41), "bc"}), {}, Open, Ten({A(41), "bc"}), Ten({A(41) + " bc"}), {}},
        JointCase{"TakeToLength45", Ten({A(42), "bc"}), {}, Open, Ten({A(42), "bc"}), Ten({A(42) + " bc"}), {}},
        JointCase{"NoTakeToLength46", Ten({A(43), "bc"}), {}, Open, Ten({A(43), "bc"}), Ten({A(43), "bc"}), {}},
        JointCase{"CutOffTextOf44InFront",
                  Ten({"a " + Y(44), kZ}),
                  {0, 46},
                  EditOf(0, false),
                  Ten({"a " + Y(44), kZ}),
                  Ten({"a ", Y(44), kZ}),
                  {1, 44}},
        JointCase{"CutOffTextOf45InFront",
                  Ten({"a " + Y(45), kZ}),
                  {0, 47},
                  EditOf(0, false),
                  Ten({"a " + Y(45), kZ}),
                  Ten({"a ", Y(45), kZ}),
                  {1, 45}},
        JointCase{"CutOffTextOf46InFront",
                  Ten({"a " + Y(46), kZ}),
                  {0, 48},
                  EditOf(0, false),
                  Ten({"a " + Y(46), kZ}),
                  Ten({"a ", Y(45), "y " + kZ}),
                  {2, 1}},
        JointCase{"EntersTextOf44InFront",
                  Ten({Y(44), kZ}),
                  {0, 0},
                  Enter,
                  EnterAt(Ten({Y(44), kZ}), {0, 0}),
                  Ten({"", "", Y(44), kZ}),
                  {2, 0}},
        JointCase{"EntersTextOf45InFront",
                  Ten({Y(45), kZ}),
                  {0, 0},
                  Enter,
                  EnterAt(Ten({Y(45), kZ}), {0, 0}),
                  Ten({"", "", Y(45), kZ}),
                  {2, 0}},
        JointCase{"EntersTextOf46InFront",
                  Ten({Y(46), kZ}),
                  {0, 0},
                  Enter,
                  EnterAt(Ten({Y(46), kZ}), {0, 0}),
                  Ten({"", "", Y(45), "y " + kZ}),
                  {2, 0}},
        // Enter before the last letters of a word, a full word below: the
        // joint before the full word and the one after it both meet a cut.
        JointCase{"EnterBeforeAFullWord",
                  Ten({"iiiiiX", Y(45), kZ}),
                  {0, 3},
                  Enter,
                  EnterAt(Ten({"iiiiiX", Y(45), kZ}), {0, 3}),
                  Ten({"iii", "", "iiX", Y(45), kZ}),
                  {2, 0}},
        // Typing on a full line: its last word goes in front of a full word,
        // which goes in front of the next line in turn.
        JointCase{"TypingPushesAFullWordOnward",
                  Ten({"a " + Y(43), Repeat('z', 45), kZ}),
                  {0, 45},
                  TypeAt('y'),
                  Ten({"a " + Y(44), Repeat('z', 45), kZ}),
                  Ten({"a ", Y(44), Repeat('z', 45), kZ}),
                  {1, 44}},
        // The last line: a joint at its cut goes with the text dropped.
        JointCase{"OnTheLastLineTheJointGoesWithTheDroppedText",
                  Ten({"", "", "", "", "", "", "", "", "b " + Y(44), kZ}),
                  {8, 46},
                  EditOf(8, false),
                  Ten({"", "", "", "", "", "", "", "", "b " + Y(44), kZ}),
                  Ten({"", "", "", "", "", "", "", "", "b ", Y(44)}),
                  {9, 44},
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

// Many texts, opened and then edited by typing, Del and Enter as the text
// area does it: after every step the words and the blanks between them hold as
// above. A run stops once text nears line 10, beyond which it may be dropped.
TEST(JoinedTextSweep, EditsNeverLeaveAnUntypedBlankAtALineEdge) {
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
    ExpectWordsKeptApartByOneBlankAtMost(edited, lines);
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
      ExpectWordsKeptApartByOneBlankAtMost(edited, lines);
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
