// The text area: its keys and clicks on the model, without drawing, then the
// component drawn on a headless console, cell by cell.
#include "toolkit/text_area.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/console/headless_console.h"
#include "platform/console/key_codes.h"

namespace quelt::toolkit {
namespace {

using Store = std::array<std::string, 10>;

// A double frame while editing and a single one after, in the colour look:
// white on blue text and a white on red frame while editing, black on cyan
// and yellow on red after.
constexpr TextAreaLook kLook{2, 1, FieldColours{31, 48, 79, 78}};

// Lines not given stay empty, so a case spells out just the lines it needs. The list may hold ten
// strings at most, since the index runs straight into a store of ten.
Store Ten(std::initializer_list<std::string> given) {
  Store s{};
  std::size_t i = 0;
  for (const auto& line : given) s[i++] = line;
  return s;
}

// Line and column counted from 1, as the user sees them.
struct Where {
  int line, col;
  friend bool operator==(const Where&, const Where&) = default;
};
std::ostream& operator<<(std::ostream& os, const Where& w) { return os << "line " << w.line << " col " << w.col; }

struct KeyCase {
  const char* name;
  Store before;
  // Typed characters and key codes share one int list, so a case can mix them, as in {kRight,
  // kIns, 'X', 'Y'}.
  std::vector<int> keys;
  Store after;
  Where cursor;
  int first_shown = 1;
  bool insert = false;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

// Carries no state of its own. Both the Keys and the EnterOnLine8 cases run through it, so a
// change to its one test body touches both sets.
class TextAreaKeysTest : public ::testing::TestWithParam<KeyCase> {};

// Plays a case on a fresh model without any drawing. The model counts from 0 and the cases from 1,
// hence the + 1 on line, column and first line shown, but not on the insert flag.
TEST_P(TextAreaKeysTest, LeaveTheLinesCursorAndWindowExpected) {
  const KeyCase& c = GetParam();
  // The model edits the bound store in place and the parameter is const, so the case works on a
  // copy.
  Store store = c.before;
  BoundLines lines(store);
  TextAreaModel m(lines, 45, 9);
  m.Open();
  // A case can't hold F10 or Esc: those end the pass with another outcome, and the assertion would
  // stop the test at that key.
  for (int k : c.keys) ASSERT_EQ(m.Key(k, keys::kF10), TextAreaModel::Outcome::Continue);
  // Edits to the cursor's line sit in a working copy until the cursor leaves it. Without this call
  // the store would still hold the old text of the line typed on last.
  m.StoreLine();
  EXPECT_EQ(store, c.after);
  // The outer parentheses keep the commas inside the braces from being read as further macro
  // arguments.
  EXPECT_EQ((Where{m.line() + 1, m.col() + 1}), c.cursor);
  EXPECT_EQ(m.first() + 1, c.first_shown);
  EXPECT_EQ(m.insert(), c.insert);
}

// One key per character, for plain ASCII text. Its value as an int is the key itself.
std::vector<int> Typed(const std::string& s) { return {s.begin(), s.end()}; }
// The first list is taken by value so that it can be extended and handed back, which lets calls
// nest: Then(Then(Times(kDown, 8), {kEnd}), Typed("x")) is eight Downs, End, then x.
std::vector<int> Then(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Round brackets choose the constructor that takes a count and a value; with braces the two
// numbers would be read as the elements of the list.
std::vector<int> Times(int key, int n) { return std::vector<int>(static_cast<std::size_t>(n), key); }

// Exactly full: 40 + 1 + 4 = 45 columns, with its one break before "bbbb". A further letter at the
// end therefore sends that word, and the cursor in it, to the next line.
const std::string k45 = std::string(40, 'a') + " bbbb";
// A line of 45 that can take nothing, so opening joins none of them.
std::string Full(char c) { return std::string(45, c); }
// Ten full lines, each of its own letter, for the cases on movement: nothing can be joined on
// opening, and a line that was moved or changed would show up in the comparison.
const Store kTenLines =
    Ten({Full('a'), Full('b'), Full('c'), Full('d'), Full('e'), Full('f'), Full('g'), Full('h'), Full('i'), Full('j')});

using namespace keys;

INSTANTIATE_TEST_SUITE_P(
    Keys, TextAreaKeysTest,
    ::testing::Values(
        KeyCase{"OvertypeReplacesThenAppends", Ten({"abc"}), Typed("XYZW"), Ten({"XYZW"}), {1, 5}},
        KeyCase{"InsertInsertsAtTheCursor", Ten({"abc"}), {kRight, kIns, 'X', 'Y'}, Ten({"aXYbc"}), {1, 4}, 1, true},
        KeyCase{"TypingOnAFullLineCarriesTheCursorWithItsWord",
                Ten({k45}),
                Then({kEnd}, Typed("xy")),
                Ten({std::string(40, 'a') + " ", "bbbbxy"}),
                {2, 7}},
        KeyCase{"TheCursorFollowsItsWordIntoLine10AndTheWindowScrolls",
                Ten({Full('a'), Full('b'), Full('c'), Full('d'), Full('e'), Full('f'), Full('g'), Full('h'), k45}),
                Then(Then(Times(kDown, 8), {kEnd}), Typed("x")),
                Ten({Full('a'), Full('b'), Full('c'), Full('d'), Full('e'), Full('f'), Full('g'), Full('h'),
                     std::string(40, 'a') + " ", "bbbbx"}),
                {10, 6},
                2},
        KeyCase{"LineTenTakesNothingBeyondColumn45",
                Ten({"", "", "", "", "", "", "", "", "", std::string(45, 'z')}),
                {kCtrlPgDn, kEnd, 'q'},
                Ten({"", "", "", "", "", "", "", "", "", std::string(45, 'z')}),
                {10, 46},
                2},
        KeyCase{"InsertOnAFullLineTenDropsItsLastCharacter",
                Ten({"", "", "", "", "", "", "", "", "", std::string(44, 'z') + "!"}),
                {kCtrlPgDn, kIns, 'q'},
                Ten({"", "", "", "", "", "", "", "", "", "q" + std::string(44, 'z')}),
                {10, 2},
                2,
                true},
        KeyCase{"EnterMovesTheRestTwoLinesDown",
                Ten({"one two", "", "three"}),
                {kRight, kRight, kRight, kRight, kEnter},
                Ten({"one ", "", "two three"}),
                {3, 1}},
        // Cut-off text goes directly in front of the next line: nothing is
        // added, so a text without spaces only loses what falls off line 10.
        KeyCase{"EnterJoinsTheRestToTheNextLine",
                Ten({Full('a'), "one two", Full('b')}),
                {kDown, kRight, kRight, kRight, kRight, kEnter},
                Ten({Full('a'), "one ", "", "two" + std::string(42, 'b'), "bbb"}),
                {4, 1}},
        KeyCase{"EnterBeforeAFullLinePutsTheRestDirectlyInFront",
                Ten({"iiiiiX", Full('y'), "ZQQ"}),
                {kRight, kRight, kRight, kEnter},
                Ten({"iii", "", "iiX" + std::string(42, 'y'), "yyyZQQ"}),
                {3, 1}},
        KeyCase{"TypingPushesTheCutOffTextOnDirectlyInFront",
                Ten({"a " + std::string(43, 'y'), Full('z'), "ZQQ"}),
                {kEnd, 'y'},
                Ten({"a ", std::string(44, 'y') + "z", std::string(44, 'z') + "Z", "QQ"}),
                {2, 45}},
        KeyCase{"OneLetterInsertedIntoTenFullLinesLosesOnlyTheLastCharacter",
                Ten({Full('w'), Full('w'), Full('w'), Full('w'), Full('w'), Full('w'), Full('w'), Full('w'), Full('w'),
                     Full('w')}),
                {kIns, 'q'},
                Ten({"q" + std::string(44, 'w'), Full('w'), Full('w'), Full('w'), Full('w'), Full('w'), Full('w'),
                     Full('w'), Full('w'), Full('w')}),
                {1, 2},
                1,
                true},
        KeyCase{"EnterOnLineNineDoesNothing", kTenLines, Then(Times(kDown, 8), {kEnter}), kTenLines, {9, 1}},
        KeyCase{"EnterOnLineTenDoesNothing", kTenLines, {kCtrlPgDn, kEnter}, kTenLines, {10, 1}, 2},
        KeyCase{"BackspaceOnLine1Column1DoesNothing", Ten({"abc"}), {kBackspace}, Ten({"abc"}), {1, 1}},
        KeyCase{"BackspaceDeletesBeforeTheCursor", Ten({"abc"}), {kEnd, kBackspace}, Ten({"ab"}), {1, 3}},
        KeyCase{"BackspaceAtColumn1RemovesAnEmptyLineAbove",
                Ten({"abc", "", "def"}),
                {kDown, kDown, kBackspace},
                Ten({"abc", "def"}),
                {1, 4}},
        KeyCase{"DelOnAnEmptyLineRemovesItAndGoesToTheEndAbove",
                Ten({"abc", "", "def"}),
                {kDown, kDel},
                Ten({"abc", "def"}),
                {1, 4}},
        KeyCase{
            "DelOnAnEmptyLineOnTheTopRowStaysThere",
            Ten({Full('a'), Full('b'), Full('c'), Full('d'), Full('e'), Full('f'), Full('g'), Full('h'), "",
                 Full('j')}),
            {kPgDn, kUp, kDel},
            Ten({Full('a'), Full('b'), Full('c'), Full('d'), Full('e'), Full('f'), Full('g'), Full('h'), Full('j')}),
            {9, 1},
            9},
        KeyCase{"DelOnAnEmptyLine1DoesNothing", Ten({"", "abc"}), {kDel}, Ten({"", "abc"}), {1, 1}},
        KeyCase{"DelShorteningAWordLetsTheLineAboveTakeIt",
                Ten({std::string(39, 'a') + " ", "abcdef gh"}),
                {kDown, kDel, kDel},
                Ten({std::string(39, 'a') + " cdef ", "gh"}),
                {1, 41}},
        KeyCase{"InsToOvertypePastTheEndStepsLeft", Ten({"abc"}), {kIns, kEnd, kIns}, Ten({"abc"}), {1, 3}},
        KeyCase{"InsToOvertypeInColumn1StaysThere", Ten({""}), {kIns, kIns}, Ten({""}), {1, 1}},
        KeyCase{"LeftFromColumn1GoesPastTheEndAbove",
                Ten({"abc", "", "de"}),
                {kDown, kLeft},
                Ten({"abc", "", "de"}),
                {1, 4}},
        KeyCase{"RightFromPastTheEndGoesToTheNextLine",
                Ten({"ab", "", "cd"}),
                {kEnd, kRight},
                Ten({"ab", "", "cd"}),
                {2, 1}},
        KeyCase{"RightOnLine10PastTheEndStays", kTenLines, {kCtrlPgDn, kEnd, kRight}, kTenLines, {10, 46}, 2},
        KeyCase{"UpAndDownKeepTheColumnWithinTheLine",
                Ten({Full('a'), "ab", Full('c')}),
                {kEnd, kDown, kDown},
                Ten({Full('a'), "ab", Full('c')}),
                {3, 3}},
        KeyCase{"DownFromLine9ScrollsOneLine", kTenLines, Times(kDown, 9), kTenLines, {10, 1}, 2},
        KeyCase{"HomeAndEnd", Ten({"abc"}), {kEnd, kLeft, kHome}, Ten({"abc"}), {1, 1}},
        KeyCase{"PgDnFromTheTopPutsLine10OnTheTopRow", kTenLines, {kPgDn}, kTenLines, {10, 1}, 10},
        KeyCase{"SecondPgDnDoesNothing", kTenLines, {kPgDn, kPgDn}, kTenLines, {10, 1}, 10},
        KeyCase{"PgDnWithLine10InViewGoesToLine10", kTenLines, {kCtrlPgDn, kUp, kUp, kPgDn}, kTenLines, {10, 1}, 2},
        KeyCase{"PgUpMovesTheWindowAndKeepsTheRow", kTenLines, {kPgDn, kPgUp}, kTenLines, {1, 1}, 1},
        KeyCase{"PgUpWithLine1InViewGoesToTheTopRow", kTenLines, {kDown, kDown, kPgUp}, kTenLines, {1, 1}, 1},
        KeyCase{"CtrlPgUpAndCtrlPgDn", kTenLines, {kCtrlPgDn, kEnd, kCtrlPgUp}, kTenLines, {1, 1}, 1},
        KeyCase{"OtherKeysAreIgnored", Ten({"abc"}), {kF1, kTab, kShiftTab, 7, kAltD}, Ten({"abc"}), {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Opening writes the joined text to the store at once, with no StoreLine needed. 6 + 7 = 13
// columns fit on one line, and the space between the words is the one that ended "Tools ", as
// joining adds none.
TEST(TextAreaModel, OpeningReflowsAndStartsOnLine1InOvertype) {
  Store store = Ten({"Tools ", "for DOS"});
  BoundLines lines(store);
  TextAreaModel m(lines, 45, 9);
  m.Open();
  EXPECT_EQ(store, Ten({"Tools for DOS"}));
  EXPECT_EQ(m.line(), 0);
  EXPECT_EQ(m.col(), 0);
  EXPECT_FALSE(m.insert());
}

// While the cursor is on the line, the store and the model differ: the store has "abc", Line(0)
// gives "Xbc". Code that reads the store during editing would miss the change until a key such as
// Down leaves the line.
TEST(TextAreaModel, TheWorkingCopyIsStoredWhenTheCursorLeavesItsLine) {
  Store store = Ten({"abc", "", "def"});
  BoundLines lines(store);
  TextAreaModel m(lines, 45, 9);
  m.Open();
  m.Key('X', keys::kF10);
  EXPECT_EQ(store[0], "abc");
  EXPECT_EQ(m.Line(0), "Xbc");
  m.Key(keys::kDown, keys::kF10);
  EXPECT_EQ(store[0], "Xbc");
}

// The end key is whatever the second argument names, so F5 ends a pass as well as F10 does. Esc is
// reported apart from it, so a caller can tell the two ways out from each other.
TEST(TextAreaModel, EndKeyAndEscEndThePass) {
  Store store{};
  BoundLines lines(store);
  TextAreaModel m(lines, 45, 9);
  m.Open();
  EXPECT_EQ(m.Key(keys::kF10, keys::kF10), TextAreaModel::Outcome::EndKey);
  EXPECT_EQ(m.Key(keys::kEsc, keys::kF10), TextAreaModel::Outcome::Escape);
  EXPECT_EQ(m.Key(keys::kF5, keys::kF5), TextAreaModel::Outcome::EndKey);
}

TEST(TextAreaModel, TrackClicksShowTheirLineOnTop) {
  // Track cells 1..5 (rows 11-15) show line ((r - 9) x 10) div 7 on top.
  for (auto [cell, line] : std::vector<std::pair<int, int>>{{1, 2}, {2, 4}, {3, 5}, {4, 7}, {5, 8}}) {
    // Each cell gets a store and model of its own, so the window left by one click can't affect
    // the next.
    Store store = kTenLines;
    BoundLines lines(store);
    TextAreaModel m(lines, 45, 9);
    m.Open();
    // Moves the cursor off column 1 first; otherwise the check that the click sets the column to 0
    // would hold without any click.
    m.Key(keys::kEnd, keys::kF10);
    m.ClickTrack(cell, 7);
    EXPECT_EQ(m.first() + 1, line) << cell;
    EXPECT_EQ(m.line() + 1, line) << cell;
    EXPECT_EQ(m.col(), 0) << cell;
  }
}

TEST(TextAreaModel, TrackEndsActAsCtrlPgUpAndCtrlPgDn) {
  Store store = kTenLines;
  BoundLines lines(store);
  TextAreaModel m(lines, 45, 9);
  m.Open();
  m.ClickTrack(6, 7);
  EXPECT_EQ(m.line(), 9);
  EXPECT_EQ(m.first(), 1);
  // Again takes the cursor away from column 1, so that its return there is the work of the click.
  m.Key(keys::kEnd, keys::kF10);
  m.ClickTrack(0, 7);
  EXPECT_EQ(m.line(), 0);
  EXPECT_EQ(m.col(), 0);
  EXPECT_EQ(m.first(), 0);
}

// The component on a headless console: frame at 18-65 x 8-18.
class TextAreaScreenTest : public ::testing::Test {
 protected:
  // Inside the border are columns 19 to 64 and rows 9 to 17: 45 columns of text, the scroll bar in
  // column 64, and nine rows. The 45 passed to TextArea has to agree with this width.
  static constexpr Rect kFrame{18, 8, 65, 18};
  // The order of these members matters: the toolkit is built on the console and the bound lines on
  // the store, so each must come after what it refers to. Tests may still change the store after
  // that, as the area reads its lines through the binding.
  console::HeadlessConsole console;
  Toolkit tk{console};
  Store store = Ten({"Compose your FILE_ID.DIZ text here."});
  BoundLines<Store> lines{store};

  // Runs the area over the scripted keys; the screen as last shown.
  void RunUntilWaiting() {
    TextArea area(tk, lines, kFrame, 45, kLook, keys::kF10);
    EXPECT_THROW(area.Run(), console::ScriptExhausted);
  }
  const console::Cell& shown(int col, int row) { return console.shown().at(col, row); }
  // Looks at the seven track rows between the arrows. The result is 0, which is no track row, when
  // there is no slider, so a comparison with a real row then fails.
  int SliderRow() {
    int found = 0;
    for (int row = 10; row <= 16; ++row)
      if (shown(64, row).ch == 8) {
        EXPECT_EQ(found, 0) << "two sliders";
        found = row;
      }
    return found;
  }
};

// Colours 31 and 79 are the text and frame pair that kLook gives for editing. The text has 35
// characters and is padded with ten blanks to 45, and the bar in column 64 shares the text colour.
TEST_F(TextAreaScreenTest, WhileEditingDoubleFrameTextRowsAndScrollBar) {
  RunUntilWaiting();
  EXPECT_EQ(shown(18, 8), (console::Cell{201, 79}));
  EXPECT_EQ(shown(65, 8), (console::Cell{187, 79}));
  EXPECT_EQ(shown(18, 18), (console::Cell{200, 79}));
  EXPECT_EQ(shown(65, 18), (console::Cell{188, 79}));
  EXPECT_EQ(shown(40, 8), (console::Cell{205, 79}));
  EXPECT_EQ(shown(18, 12), (console::Cell{186, 79}));
  EXPECT_EQ(console.ShownText(19, 63, 9), "Compose your FILE_ID.DIZ text here.          ");
  for (int col = 19; col <= 64; ++col) EXPECT_EQ(shown(col, 9).attr, 31) << col;
  EXPECT_EQ(console.ShownText(19, 63, 17), std::string(45, ' '));
  EXPECT_EQ(shown(63, 17).attr, 31);
  EXPECT_EQ(shown(64, 9), (console::Cell{24, 31}));
  EXPECT_EQ(shown(64, 17), (console::Cell{25, 31}));
  EXPECT_EQ(shown(64, 11), (console::Cell{176, 31}));
  EXPECT_EQ(SliderRow(), 10);
  EXPECT_EQ(console.shown_cursor(), (console::CursorState{19, 9, console::CursorShape::Underline}));
}

TEST_F(TextAreaScreenTest, SliderFollowsTheCursorLine) {
  // p = (line x 7) div 10 from row 10; line 1 on the first cell, line 10 on the last.
  for (auto [downs, row] :
       std::vector<std::pair<int, int>>{{0, 10}, {1, 11}, {2, 12}, {4, 13}, {5, 14}, {7, 15}, {8, 16}, {9, 16}}) {
    // Each position has its own console, toolkit and store, so neither the scripted keys nor the
    // screen carry over from the one before.
    console::HeadlessConsole c;
    Toolkit t{c};
    Store s{};
    BoundLines<Store> l{s};
    for (int i = 0; i < downs; ++i) c.PushKey(keys::kDown);
    TextArea area(t, l, kFrame, 45, kLook, keys::kF10);
    EXPECT_THROW(area.Run(), console::ScriptExhausted);
    EXPECT_EQ(c.shown().at(64, row).ch, 8) << "line " << downs + 1;
  }
}

TEST_F(TextAreaScreenTest, AfterEditingSingleFrameAndAfterColours) {
  console.PushKey(keys::kF10);
  TextArea area(tk, lines, kFrame, 45, kLook, keys::kF10);
  EXPECT_EQ(area.Run(), keys::kF10);
  const auto& vm = console.video();
  EXPECT_EQ(vm.at(18, 8), (console::Cell{218, 78}));
  EXPECT_EQ(vm.at(65, 18), (console::Cell{217, 78}));
  EXPECT_EQ(vm.at(19, 9), (console::Cell{'C', 48}));
  EXPECT_EQ(vm.at(64, 9), (console::Cell{24, 48}));
  EXPECT_EQ(vm.at(64, 10), (console::Cell{8, 48}));
}

// Two Rights put the cursor before the m. Inserting moves "mpose" along, where overtyping would
// have given "CoXYose"; the cursor ends four cells in, at 19 + 4 = 23.
TEST_F(TextAreaScreenTest, InsShowsTheHalfBlockAndInsertsInTheMiddle) {
  console.PushKeys({keys::kRight, keys::kRight, keys::kIns});
  console.Type("XY");
  RunUntilWaiting();
  EXPECT_EQ(console.ShownText(19, 30, 9), "CoXYmpose yo");
  EXPECT_EQ(console.shown_cursor(), (console::CursorState{23, 9, console::CursorShape::HalfBlock}));
}

TEST_F(TextAreaScreenTest, PgDnFromTheTopPutsLine10OnTheTopRow) {
  store[9] = "last line";
  console.PushKey(keys::kPgDn);
  RunUntilWaiting();
  EXPECT_EQ(console.ShownText(19, 63, 9), "last line" + std::string(36, ' '));
  for (int row = 10; row <= 17; ++row) EXPECT_EQ(console.ShownText(19, 63, row), std::string(45, ' ')) << row;
  EXPECT_EQ(console.shown_cursor().row, 9);
  EXPECT_EQ(SliderRow(), 16);
}

TEST_F(TextAreaScreenTest, ClicksOnTextAndArrows) {
  store[2] = "second";
  console.Click(30, 11);  // beyond "second": one past its end
  RunUntilWaiting();
  EXPECT_EQ(console.shown_cursor().col, 25);
  EXPECT_EQ(console.shown_cursor().row, 11);

  console.Click(64, 9);  // up arrow
  console.Click(25, 9);
  RunUntilWaiting();
  EXPECT_EQ(console.shown_cursor().col, 25);
  EXPECT_EQ(console.shown_cursor().row, 9);

  console.Click(64, 17);  // down arrow
  console.Click(64, 17);
  RunUntilWaiting();
  EXPECT_EQ(console.shown_cursor().row, 11);
}

TEST_F(TextAreaScreenTest, ClickOnTheTrackShowsItsLineOnTopWithTheCursorOnIt) {
  store[3] = "fourth";
  console.Click(64, 12);  // (12 - 9) x 10 div 7 = 4
  RunUntilWaiting();
  EXPECT_EQ(console.ShownText(19, 24, 9), "fourth");
  EXPECT_EQ(console.shown_cursor(), (console::CursorState{19, 9, console::CursorShape::Underline}));
}

// Sound is switched on in the toolkit's key reader, not in the console, so keys fetched past that
// reader would leave no tones. The count is asserted because the next check indexes the first
// tone.
TEST_F(TextAreaScreenTest, KeysAreReadThroughTheKeyReaderSoTheClickSounds) {
  tk.keys.SetClick(true);
  console.Type("ab");
  RunUntilWaiting();
  ASSERT_EQ(console.tones().size(), 2u);
  EXPECT_EQ(console.tones()[0].tone, (console::Tone{50, 5}));
}

// Building the area is enough to claim the memory, without a call to Run. The inner block ends its
// life before the second check, which expects the count back at 0.
TEST_F(TextAreaScreenTest, TheWorkingLineIsCountedAgainstTheHeapUntilReleased) {
  {
    TextArea area(tk, lines, kFrame, 45, kLook, keys::kF10);
    EXPECT_GT(tk.heap.used(), 0u);
  }
  EXPECT_EQ(tk.heap.used(), 0u);
}

// Enter on line 8, the last line with two lines below it: the cut-off text
// goes to line 10, in front of what line 9 held, and what line 10 held is
// lost. Line 8 is where the guard on the number of lines left decides.
Store SevenFullThen(const std::string& eight, const std::string& nine, const std::string& ten) {
  return Ten({Full('a'), Full('b'), Full('c'), Full('d'), Full('e'), Full('f'), Full('g'), eight, nine, ten});
}
std::vector<int> EnterOnLine8At(int column) { return Then(Then(Times(kDown, 7), Times(kRight, column - 1)), {kEnter}); }

INSTANTIATE_TEST_SUITE_P(EnterOnLine8, TextAreaKeysTest,
                         ::testing::Values(
                             // Nothing here breaks between words: line 10 keeps what fits.
                             KeyCase{"TheRestGoesInFrontOfLine9AndWhatFallsOffLine10IsLost",
                                     SevenFullThen(std::string(45, 'h'), std::string(45, 'i'), std::string(45, 'j')),
                                     EnterOnLine8At(41),
                                     SevenFullThen(std::string(40, 'h'), "", "hhhhh" + std::string(40, 'i')),
                                     {10, 1},
                                     2},
                             KeyCase{"BeforeAnEmptyLine9TheRestTakesLine10",
                                     SevenFullThen("hhhh tail", "", "ten"),
                                     EnterOnLine8At(6),
                                     SevenFullThen("hhhh ", "", "tail"),
                                     {10, 1},
                                     2},
                             KeyCase{"AtColumn1TheWholeLineMovesDown",
                                     SevenFullThen(std::string(45, 'h'), std::string(45, 'i'), std::string(45, 'j')),
                                     EnterOnLine8At(1),
                                     SevenFullThen("", "", std::string(45, 'h')),
                                     {10, 1},
                                     2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quelt::toolkit
