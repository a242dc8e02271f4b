// The description editor's rules, case by case, each run through the plain
// editor model (which pins the model to the rules) and through the text area
// over ten lines of 45 with nine rows shown.
#include <gtest/gtest.h>

#include <array>

#include "platform/console/key_codes.h"
#include "support/editor_model.h"
#include "toolkit/line_store.h"
#include "toolkit/text_area_model.h"

namespace quelt::testing {
namespace {

using Lines = std::vector<std::string>;
using namespace keys;

// Runs each row of one table of editing cases twice, through EditorModel and through
// TextAreaModel, and holds both to the same expected lines, cursor, top line and insert state. The
// small builders turn keys, typed text and clicks into one list of events, which each driver plays
// in order after opening its model. When a key ends a pass, the driver opens the model again over
// the edited lines, so a case can go on past ESC. The text area works over ten strings owned by
// its driver, and these are read only after StoreLine. Both drivers add 1 to the models'
// positions, because the table counts from 1.
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}
// The count must not be negative: the cast would turn it into a huge size and the string
// constructor would throw. The table asks for 9 to 45 characters.
std::string R(char c, int n) { return std::string(static_cast<std::size_t>(n), c); }

// Pads with empty strings, so a case that names two lines still describes all ten. The padding
// matters on both sides: ThroughTheTextArea reads ten entries of the starting lines, and the
// expected lines are compared as a whole, length included. An eleventh line would be cut off
// without notice.
Lines Ten(Lines given) {
  given.resize(10);
  return given;
}

// An event: a key, or a click on the text (row, column from 0) or on the
// scroll bar (row from 0: the up arrow, seven track cells, the down arrow).
struct Event {
  enum Kind { Key, Text, Bar } kind;
  // For a key, a is its code; for both kinds of click it is the row. Only Text reads b, as the
  // column.
  int a = 0, b = 0;
};
Event Click(int row, int col) { return {Event::Text, row, col}; }
Event BarClick(int row) { return {Event::Bar, row}; }

using Events = std::vector<Event>;
Events Keys(std::initializer_list<int> codes) {
  Events e;
  for (int c : codes) e.push_back({Event::Key, c});
  return e;
}
// The cast goes through unsigned char because plain char may be signed, and a byte from 128 up
// would then become a negative key code.
Events Typed(const std::string& s) {
  Events e;
  for (char c : s) e.push_back({Event::Key, static_cast<unsigned char>(c)});
  return e;
}
Events Times(int code, int n) { return Events(static_cast<std::size_t>(n), Event{Event::Key, code}); }
// Appends to its own copy of the left side, so a case can chain keys, typing and clicks in the
// order they happen.
Events operator+(Events a, const Events& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct RuleCase {
  const char* name;
  Lines before;
  Events events;
  Lines after;
  // Line and column from 1, and the first line shown.
  int line, col, first = 1;
  bool insert = false;
  // googletest finds this through the argument's type and uses it to show the parameter by its
  // name.
  friend void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }
};

// Holds positions already counted from 1, so ExpectOutcome can compare them with the case
// directly. It is a different type from TextAreaModel::Outcome, which tells what a key did.
struct Outcome {
  Lines lines;
  int line, col, first;
  bool insert;
};

// ESC ends a pass and the next one opens over the lines as they are.
Outcome ThroughTheModel(const RuleCase& c) {
  EditorModel m(c.before);
  m.Open();
  for (const Event& e : c.events) {
    if (e.kind == Event::Text)
      m.ClickText(e.a, e.b);
    else if (e.kind == Event::Bar)
      m.ClickScrollBar(e.a);
    else if (!m.Key(e.a))
      m.Open();
  }
  // The values stand in the order of Outcome's fields. Three of them are ints in a row, so a swap
  // would compile and show up only as failing cases.
  return {m.Lines(), m.line() + 1, m.col() + 1, m.first() + 1, m.insert()};
}

Outcome ThroughTheTextArea(const RuleCase& c) {
  // The result is read back out of this array at the end, so it must outlive the lines bound to it
  // and the model; being declared first, it does.
  std::array<std::string, 10> store;
  // The index is not checked, so a case must bring ten starting lines, which Ten provides.
  for (std::size_t i = 0; i < store.size(); ++i) store[i] = c.before[i];
  toolkit::BoundLines lines(store);
  toolkit::TextAreaModel m(lines, 45, 9);
  m.Open();
  for (const Event& e : c.events) {
    if (e.kind == Event::Text) {
      m.ClickText(e.a, e.b);
    } else if (e.kind == Event::Bar) {
      if (e.a == 0)
        m.Key(kUp, kF10);
      else if (e.a == 8)
        m.Key(kDown, kF10);
      else
        m.ClickTrack(e.a - 1, 7);
    } else if (m.Key(e.a, kF10) != toolkit::TextAreaModel::Outcome::Continue) {
      m.StoreLine();
      m.Open();
    }
  }
  // Done once more after the last event, so the comparison also covers an edit on the line where
  // the cursor still stands.
  m.StoreLine();
  // The array is copied into a vector because the expected lines are one, and the two types do not
  // compare with each other.
  return {Lines(store.begin(), store.end()), m.line() + 1, m.col() + 1, m.first() + 1, m.insert()};
}

// Uses EXPECT and not ASSERT, so a failing case reports every value that differs, not just the
// first.
void ExpectOutcome(const RuleCase& c, const Outcome& got) {
  EXPECT_EQ(got.lines, c.after);
  EXPECT_EQ(got.line, c.line);
  EXPECT_EQ(got.col, c.col);
  EXPECT_EQ(got.first, c.first);
  EXPECT_EQ(got.insert, c.insert);
}

// Ties both tests below to the same table: a new row is checked on both models without further
// work.
class EditorRulesTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(EditorRulesTest, TheModelFollowsThem) { ExpectOutcome(GetParam(), ThroughTheModel(GetParam())); }
TEST_P(EditorRulesTest, TheTextAreaFollowsThem) { ExpectOutcome(GetParam(), ThroughTheTextArea(GetParam())); }

// Nine times five characters fill the line exactly and leave a space at its end, so it has no room
// for a word from the line below.
const std::string kWords45 = Repeat("word ", 9);
// A full line with no space to break at. A 46th character therefore goes down alone, turning
// "next" into "ynext", where a line with spaces would send its whole last word.
const std::string kX45 = R('x', 45);
// Ten lines of 45 that can take nothing from each other.
const Lines kTenFull = Ten({R('a', 45), R('b', 45), R('c', 45), R('d', 45), R('e', 45), R('f', 45), R('g', 45),
                            R('h', 45), R('i', 45), R('j', 45)});

INSTANTIATE_TEST_SUITE_P(
    Cases, EditorRulesTest,
    ::testing::Values(
        // --- Opening ---
        RuleCase{"OpeningJoinsToolsAndForDos", Ten({"Tools ", "for DOS"}), {}, Ten({"Tools for DOS"}), 1, 1},
        RuleCase{"ASixLetterWordWithItsSpaceDoesNotFitIntoFiveFree",
                 Ten({R('a', 39) + " ", "abcdef ghi"}),
                 {},
                 Ten({R('a', 39) + " ", "abcdef ghi"}),
                 1,
                 1},
        RuleCase{"AnEmptyLineKeepsTheParagraphsApart",
                 Ten({"First ", "", "Second ", "para"}),
                 {},
                 Ten({"First ", "", "Second para"}),
                 1,
                 1},
        RuleCase{"ALineWithoutASpaceAtItsEndTakesAWordWithOneSpaceBetween",
                 Ten({"Tools", "for DOS"}),
                 {},
                 Ten({"Tools for DOS"}),
                 1,
                 1},
        // A space goes between a line that does not end with one and a word
        // it takes, also where that joins the two parts of one long word.
        RuleCase{"AWordCutInTwoGetsOneSpaceWhenItsPartsMeetAgain", Ten({R('x', 45), "xxx"}), Times(kDel, 4),
                 Ten({R('x', 41) + " xxx"}), 1, 1},
        // A loaded line's last word cut off goes directly in front of the
        // next line's first word: the cut adds nothing.
        RuleCase{"ALoadedLinesLastWordCutOffGoesDirectlyInFrontOfTheNextLine",
                 Ten({R('x', 33) + " aabcdefghij", "aend"}), Keys({kIns}) + Typed("q"),
                 Ten({"q" + R('x', 33) + " ", "aabcdefghijaend"}), 1, 2, 1, true},
        // --- Typing ---
        RuleCase{"TypingOnAFullLineMovesItsLastWordIntoANewLine", Ten({R('a', 40) + " bbbb", "", "next"}),
                 Keys({kEnd}) + Typed("x"), Ten({R('a', 40) + " ", "bbbbx", "", "next"}), 2, 6},
        RuleCase{"A46thCharacterWithoutSpacesGoesInFrontOfTheNextLine", Ten({kX45, "next"}), Keys({kEnd}) + Typed("y"),
                 Ten({kX45, "ynext"}), 2, 2},
        RuleCase{"OnLine10ACharacterIsIgnoredBeyondColumn45", Ten({"", "", "", "", "", "", "", "", "", kX45}),
                 Keys({kCtrlPgDn, kEnd}) + Typed("q"), Ten({"", "", "", "", "", "", "", "", "", kX45}), 10, 46, 2},
        RuleCase{"InsThenTypingInsertsInTheMiddle", Ten({"abc"}), Keys({kRight, kIns}) + Typed("XY"), Ten({"aXYbc"}), 1,
                 4, 1, true},
        RuleCase{"OvertypeReplacesThenAppends", Ten({"abc"}), Typed("XYZW"), Ten({"XYZW"}), 1, 5},
        // --- Line 10: text beyond 45 characters on it is dropped, and only that ---
        RuleCase{"AnyTextThatWouldGoBeyond45CharactersOnLine10IsDropped_TypingOnLine10",
                 Ten({kWords45, kWords45, kWords45, kWords45, kWords45, kWords45, kWords45, kWords45, kWords45,
                      "aaaa " + R('b', 40)}),
                 Keys({kCtrlPgDn, kEnd, kLeft, kIns}) + Typed("y"),
                 Ten({kWords45, kWords45, kWords45, kWords45, kWords45, kWords45, kWords45, kWords45, kWords45,
                      "aaaa " + R('b', 39) + "y"}),
                 10, 46, 2, true},
        RuleCase{"AnyTextThatWouldGoBeyond45CharactersOnLine10IsDropped_TextPushedDownOntoLine10",
                 Ten({"", "", "", "", "", "", "", "", R('a', 10) + " " + R('b', 34), "ddddd " + R('e', 39)}),
                 Keys({kCtrlPgDn, kUp, kHome, kIns}) + Typed("z"),
                 Ten({"", "", "", "", "", "", "", "", "z" + R('a', 10) + " ", R('b', 34) + "ddddd eeeee"}), 9, 2, 2,
                 true},
        RuleCase{"AnyTextThatWouldGoBeyond45CharactersOnLine10IsDropped_EnterOnLine8OfAFullText",
                 Ten({kX45, kX45, kX45, kX45, kX45, kX45, kX45, "abc " + R('d', 30), "eeee " + R('f', 40), "zz"}),
                 Times(kDown, 7) + Times(kRight, 4) + Keys({kEnter}),
                 Ten({kX45, kX45, kX45, kX45, kX45, kX45, kX45, "abc ", "", R('d', 30) + " eeee " + R('f', 9)}), 10, 1,
                 2},
        // --- Enter ---
        RuleCase{"TheCutOffTextIsPutInFrontOfTheLineAfterTheNewEmptyLineWhichIsTheLineThatFollowedBefore",
                 Ten({"abc def", "", "p3", "", "p5", "", "p7", "", "p9"}), Times(kRight, 4) + Keys({kEnter}),
                 Ten({"abc ", "", "def p3", "", "p5", "", "p7", "", "p9"}), 3, 1},
        RuleCase{"EnterMidLine3WithLines4To10Full",
                 Ten({R('a', 45), R('b', 45), "abcd efgh", R('d', 45), R('e', 45), R('f', 45), R('g', 45), R('h', 45),
                      R('i', 45), R('j', 45)}),
                 Times(kDown, 2) + Times(kRight, 5) + Keys({kEnter}),
                 Ten({R('a', 45), R('b', 45), "abcd ", "", "efgh" + R('d', 41), "dddd" + R('e', 41),
                      "eeee" + R('f', 41), "ffff" + R('g', 41), "gggg" + R('h', 41), "hhhh" + R('i', 41)}),
                 5, 1},
        RuleCase{"EnterAtTheEndBeforeAnEmptyLine", Ten({"abc", "", "def ", "ghi"}), Keys({kEnd, kEnter}),
                 Ten({"abc", "", "", "def ghi"}), 3, 1},
        RuleCase{"EnterOnLine9DoesNothing", kTenFull, Times(kDown, 8) + Keys({kEnter}), kTenFull, 9, 1},
        RuleCase{"EnterOnLine10DoesNothing", kTenFull, Keys({kCtrlPgDn, kEnter}), kTenFull, 10, 1, 2},
        // --- Backspace and Del ---
        RuleCase{"BackspaceOnLine1Column1DoesNothing", Ten({"abc"}), Keys({kBackspace}), Ten({"abc"}), 1, 1},
        RuleCase{"BackspaceAtColumn1RemovesAnEmptyLineAbove", Ten({"abc", "", "def"}), Keys({kDown, kDown, kBackspace}),
                 Ten({"abc", "def"}), 1, 4},
        RuleCase{"DelShorteningAWordLetsTheLineAboveTakeIt", Ten({R('a', 39) + " ", "abcdef gh"}),
                 Keys({kDown, kDel, kDel}), Ten({R('a', 39) + " cdef ", "gh"}), 1, 41},
        // Removing an empty line joins nothing; Del past the end then does.
        RuleCase{"DelPastTheEndLetsTheLineTakeFromTheNext", Ten({"ab", "", "cd"}), Keys({kDown, kDel, kDel}),
                 Ten({"ab cd"}), 1, 3},
        RuleCase{"DelOnAnEmptyLineOnTheTopRowStaysThere",
                 Ten({R('a', 45), R('b', 45), R('c', 45), R('d', 45), R('e', 45), R('f', 45), R('g', 45), R('h', 45),
                      "", R('j', 45)}),
                 Keys({kPgDn, kUp, kDel}),
                 Ten({R('a', 45), R('b', 45), R('c', 45), R('d', 45), R('e', 45), R('f', 45), R('g', 45), R('h', 45),
                      R('j', 45)}),
                 9, 1, 9},
        RuleCase{"DelOnAnEmptyLine1DoesNothing", Ten({"", "abc"}), Keys({kDel}), Ten({"", "abc"}), 1, 1},
        // --- Ins and the cursor keys ---
        RuleCase{"InsToOvertypePastTheEndStepsLeft", Ten({"abc"}), Keys({kIns, kEnd, kIns}), Ten({"abc"}), 1, 3},
        RuleCase{"LeftFromColumn1GoesPastTheEndAbove", Ten({"abc", "", "de"}), Keys({kDown, kLeft}),
                 Ten({"abc", "", "de"}), 1, 4},
        RuleCase{"RightFromPastTheEndGoesToTheNextLine", Ten({"ab", "", "cd"}), Keys({kEnd, kRight}),
                 Ten({"ab", "", "cd"}), 2, 1},
        RuleCase{"UpAndDownKeepTheColumnWithinTheLine", Ten({R('a', 45), "ab", R('c', 45)}), Keys({kEnd, kDown, kDown}),
                 Ten({R('a', 45), "ab", R('c', 45)}), 3, 3},
        RuleCase{"UpFromLine1AndDownFromLine10StayPut", kTenFull, Keys({kUp, kCtrlPgDn, kDown}), kTenFull, 10, 1, 2},
        RuleCase{"PgDnFromTheTopPutsLine10OnTheTopRow", kTenFull, Keys({kPgDn}), kTenFull, 10, 1, 10},
        RuleCase{"ASecondPgDnDoesNothing", kTenFull, Keys({kPgDn, kPgDn}), kTenFull, 10, 1, 10},
        RuleCase{"PgUpMovesTheWindowAndKeepsTheRow", kTenFull, Keys({kPgDn, kPgUp}), kTenFull, 1, 1, 1},
        RuleCase{"PgUpWithLine1InViewGoesToTheTopRow", kTenFull, Keys({kDown, kDown, kPgUp}), kTenFull, 1, 1, 1},
        RuleCase{"CtrlPgUpGoesToLine1Column1", kTenFull, Keys({kCtrlPgDn, kEnd, kCtrlPgUp}), kTenFull, 1, 1, 1},
        RuleCase{"OtherKeysAreIgnored", Ten({"abc"}), Keys({kF1, kTab, kShiftTab, 7, kAltD}), Ten({"abc"}), 1, 1},
        // --- ESC ---
        RuleCase{"EscKeepsTheEditsAndStartsAgainOnLine1InOvertype", Ten({"abc", "", "de"}),
                 Keys({kDown, kDown, kIns}) + Typed("X") + Keys({kEsc}), Ten({"abc", "", "Xde"}), 1, 1},
        // --- The mouse ---
        RuleCase{"AClickOnTheTextStopsOnePastTheLinesEnd", Ten({"", "", "second"}), Events{Click(2, 30)},
                 Ten({"", "", "second"}), 3, 7},
        RuleCase{"AClickBelowLine10DoesNothing", kTenFull, Keys({kPgDn}) + Events{Click(4, 3)}, kTenFull, 10, 1, 10},
        RuleCase{"TheScrollBarArrowsActAsUpAndDown", kTenFull, Events{BarClick(8), BarClick(8), BarClick(0)}, kTenFull,
                 2, 1},
        RuleCase{"ATrackClickShowsItsLineOnTopWithTheCursorOnIt", kTenFull, Keys({kEnd}) + Events{BarClick(3)},
                 kTenFull, 4, 1, 4},
        RuleCase{"TheTracksEndsActAsCtrlPgDnAndCtrlPgUp", kTenFull,
                 Keys({kEnd}) + Events{BarClick(7)} + Keys({kEnd}) + Events{BarClick(1)}, kTenFull, 1, 1, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelt::testing
