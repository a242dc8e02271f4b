// The editing keys of a field, on the model alone.
#include "toolkit/field_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/key_codes.h"
#include "toolkit/picture_field.h"
#include "toolkit/text_field.h"

namespace quelt::toolkit {
namespace {

using namespace quelt::keys;

// Plays lists of key codes into a FieldEditor and checks what the field then holds and shows,
// without a console. Make builds one of two fields, a single Y/N character or a longer path, and
// separate tables check the text with its cursor and refusals, the cut state, and the scrolling.
// The table-driven tests call Focus before the first key, because the first focus moves the cursor
// from 0 to the end of the starting text.
enum class Kind { YesNo, Path };

// A starting text longer than the field allows is not shortened: "Yes" stays whole in the
// one-character field, and so do 45 characters in the path field.
FieldEditor Make(Kind kind, const std::string& text) {
  // The filter can change a character as well as refuse it: 'y' is stored as "Y", while 'x' is
  // turned away.
  if (kind == Kind::YesNo) return FieldEditor(text, 1, 1, PictureFilter("!", "YyNn"));
  // 20 columns are shown and 40 characters can be typed. The range refuses the control codes 1 and
  // 31 but takes 128 and 255.
  return FieldEditor(text, 20, 40, RangeFilter(CharRange{32, 255}));
}

struct EditCase {
  const char* name;
  Kind kind;
  std::string start;
  // Codes are ints, so 128 and 255 can be written as they are, where a signed char would make them
  // negative.
  std::vector<int> keys;
  std::string text;
  int cursor;
  // A count and not a flag: 'z' and 'Z' in a row give 2. Keys that merely have nothing to do, such
  // as Del at the end, do not count.
  int refused;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }
};

class FieldEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(FieldEditing, KeysGiveTextCursorAndRefusals) {
  const EditCase& c = GetParam();
  FieldEditor e = Make(c.kind, c.start);
  // Without this the cursor would still be at 0. After it, 'n' typed into a field holding "Y"
  // finds no room and is refused, and only a Left or Home first lets it replace the "Y".
  e.Focus();
  int refused = 0;
  for (int k : c.keys)
    if (e.HandleKey(k) == KeyOutcome::Refused) ++refused;
  EXPECT_EQ(e.text(), c.text);
  EXPECT_EQ(e.cursor(), c.cursor);
  EXPECT_EQ(refused, c.refused);
}

// Exactly the longest text that can be typed, so one more character is refused unless it
// overtypes.
const std::string k40(40, 'a');

// Insert mode needs room for one more character, so Home, Ins, 'n' on "Y" is refused where Home,
// 'n' replaces it. Overtyping needs none, even in a text that is too long: "Yes" becomes "Nes".
INSTANTIATE_TEST_SUITE_P(
    OneCharacterField, FieldEditing,
    ::testing::Values(EditCase{"LowerYIsStoredAsCapital", Kind::YesNo, "", {'y'}, "Y", 1, 0},
                      EditCase{"CapitalNIsTaken", Kind::YesNo, "", {'N'}, "N", 1, 0},
                      EditCase{"XIsRefused", Kind::YesNo, "", {'x'}, "", 0, 1},
                      EditCase{"DigitIsRefused", Kind::YesNo, "", {'1'}, "", 0, 1},
                      EditCase{"SecondLetterIsRefused", Kind::YesNo, "", {'y', 'n'}, "Y", 1, 1},
                      EditCase{"StartingYRefusesN", Kind::YesNo, "Y", {'n'}, "Y", 1, 1},
                      EditCase{"LeftThenNReplaces", Kind::YesNo, "Y", {kLeft, 'n'}, "N", 1, 0},
                      EditCase{"HomeThenNReplaces", Kind::YesNo, "Y", {kHome, 'n'}, "N", 1, 0},
                      EditCase{"BackspaceThenNReplaces", Kind::YesNo, "Y", {kBackspace, 'n'}, "N", 1, 0},
                      EditCase{"AltDThenNReplaces", Kind::YesNo, "Y", {kAltD, 'n'}, "N", 1, 0},
                      EditCase{"InsertModeInAFullFieldRefuses", Kind::YesNo, "Y", {kHome, kIns, 'n'}, "Y", 0, 1},
                      EditCase{"InsertModeInAnEmptyFieldTakes", Kind::YesNo, "", {kIns, 'y'}, "Y", 1, 0},
                      EditCase{"RefusedLetterStillRefusedWhenNarrowed", Kind::YesNo, "", {'z', 'Z'}, "", 0, 2},
                      EditCase{"LongerStartingTextKeptAndOvertyped", Kind::YesNo, "Yes", {kHome, 'n'}, "Nes", 1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// In a full field Left moves the cursor from 40 to 39, so 'b' replaces the last character and the
// cursor returns to 40 with nothing refused.
INSTANTIATE_TEST_SUITE_P(
    PathField, FieldEditing,
    ::testing::Values(
        EditCase{"TypingAppends", Kind::Path, "C:", {'\\', 'U'}, "C:\\U", 4, 0},
        EditCase{"CaseIsKept", Kind::Path, "", {'a', 'B'}, "aB", 2, 0},
        EditCase{"RightStopsJustAfterTheLastCharacter", Kind::Path, "AB", {kHome, kRight, kRight, kRight}, "AB", 2, 0},
        EditCase{"LeftStopsAtTheFirst", Kind::Path, "AB", {kLeft, kLeft, kLeft}, "AB", 0, 0},
        EditCase{"HomeAndEnd", Kind::Path, "ABC", {kHome, kRight, kEnd}, "ABC", 3, 0},
        EditCase{"OvertypeReplaces", Kind::Path, "ABC", {kHome, 'x'}, "xBC", 1, 0},
        EditCase{"InsertPushesRight", Kind::Path, "ABC", {kHome, kIns, 'x'}, "xABC", 1, 0},
        EditCase{"InsTwiceIsOvertypeAgain", Kind::Path, "ABC", {kHome, kIns, kIns, 'x'}, "xBC", 1, 0},
        EditCase{"BackspaceDeletesBeforeTheCursor", Kind::Path, "ABC", {kLeft, kBackspace}, "AC", 1, 0},
        EditCase{"BackspaceAtTheStartDoesNothing", Kind::Path, "ABC", {kHome, kBackspace}, "ABC", 0, 0},
        EditCase{"DelDeletesUnderTheCursor", Kind::Path, "ABC", {kHome, kDel}, "BC", 0, 0},
        EditCase{"DelAtTheEndDoesNothing", Kind::Path, "ABC", {kDel}, "ABC", 3, 0},
        EditCase{"AltDEmpties", Kind::Path, "ABC", {kLeft, kAltD}, "", 0, 0},
        EditCase{"ControlCharacterRefused", Kind::Path, "A", {1, 31}, "A", 1, 2},
        EditCase{"TopOfTheCodePageTaken", Kind::Path, "", {255, 128}, "\xFF\x80", 2, 0},
        EditCase{"EnterUpDownChangeNothing", Kind::Path, "AB", {kLeft, kEnter, kUp, kDown}, "AB", 1, 0},
        EditCase{"OvertypePastTheLastPositionRefused", Kind::Path, k40, {'b'}, k40, 40, 1},
        EditCase{"OvertypeWithinAFullFieldReplaces", Kind::Path, k40, {kLeft, 'b'}, std::string(39, 'a') + "b", 40, 0},
        EditCase{"InsertInAFullFieldRefused", Kind::Path, k40, {kHome, kIns, 'b'}, k40, 0, 1},
        EditCase{"LongerStartingTextKept", Kind::Path, std::string(45, 'z'), {'b'}, std::string(45, 'z'), 45, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// A character refused because the text is at its longest leaves the field
// holding the start of a longer text, until a character is deleted.
struct CutCase {
  const char* name;
  std::string start;
  std::vector<int> keys;
  // Only a refusal for want of room sets this; a character the filter turns away, such as 1,
  // leaves it false.
  bool cut;
  friend void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }
};

class FieldCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(FieldCut, TellsWhetherTypingRanPastTheEnd) {
  const CutCase& c = GetParam();
  FieldEditor e = Make(Kind::Path, c.start);
  e.Focus();
  // The outcomes are ignored, since many cases are refused a character on purpose; only the state
  // after the last key counts.
  for (int k : c.keys) e.HandleKey(k);
  EXPECT_EQ(e.cut(), c.cut);
}

// The last case goes through the whole cycle: 'b' is refused at 40 and sets the cut, Backspace
// leaves 39 characters and ends it, 'c' fills the field again, and 'd' is refused and sets it once
// more.
INSTANTIATE_TEST_SUITE_P(PathField, FieldCut,
                         ::testing::Values(CutCase{"TypedToTheLongest", std::string(39, 'a'), {'b'}, false},
                                           CutCase{"TypedPastTheLongest", std::string(39, 'a'), {'b', 'c'}, true},
                                           CutCase{"InsertedIntoAFullField", k40, {kHome, kIns, 'b'}, true},
                                           CutCase{"RefusedCharacterIsNoCut", "", {1}, false},
                                           CutCase{"MovingKeepsTheCut", k40, {'b', kHome, kEnd, kLeft}, true},
                                           CutCase{"OvertypingKeepsTheCut", k40, {'b', kLeft, 'c'}, true},
                                           CutCase{"BackspaceEndsTheCut", k40, {'b', kBackspace}, false},
                                           CutCase{"DelEndsTheCut", k40, {'b', kHome, kDel}, false},
                                           CutCase{"AltDEndsTheCut", k40, {'b', kAltD}, false},
                                           CutCase{"CutAgainAfterADeletion", k40, {'b', kBackspace, 'c', 'd'}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The cursor is moved to 1 before the second Focus, so that a focus which jumped to the end again
// would show as 7.
TEST(FieldFocus, FirstFocusPutsTheCursorAfterTheTextLaterFocusKeepsIt) {
  FieldEditor e = Make(Kind::Path, "C:\\UTIL");
  EXPECT_EQ(e.cursor(), 0);
  e.Focus();
  EXPECT_EQ(e.cursor(), 7);
  e.HandleKey(kHome);
  e.HandleKey(kRight);
  e.Focus();
  EXPECT_EQ(e.cursor(), 1);
}

struct ScrollCase {
  const char* name;
  std::string start;
  std::vector<int> keys;
  // In the path field the first character shown and the cursor's offset add up to the cursor's
  // position: after 25 characters, 6 + 19 = 25. The offset stays within 0 to 19, the field's 20
  // columns.
  int first_shown;
  int cursor_offset;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const ScrollCase& c, std::ostream* os) { *os << c.name; }
};

class FieldScrolling : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(FieldScrolling, TheViewFollowsTheCursor) {
  const ScrollCase& c = GetParam();
  FieldEditor e = Make(Kind::Path, c.start);
  e.Focus();
  for (int k : c.keys) e.HandleKey(k);
  EXPECT_EQ(e.first_shown(), c.first_shown);
  EXPECT_EQ(e.CursorOffset(), c.cursor_offset);
}

// The letters start again at 'A' after 26. All of them pass the path filter, and Chars(40) just
// fits, so no key is refused.
std::vector<int> Chars(int n) {
  std::vector<int> keys;
  for (int i = 0; i < n; ++i) keys.push_back('A' + i % 26);
  return keys;
}

std::vector<int> operator+(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Five characters more than the field shows, so the view has to scroll.
const std::string k25(25, 'p');

// The view moves only as far as needed when the cursor leaves it: 20 times Left from 25 reaches 5,
// one before the first character shown, so the view starts at 5. Deleting also pulls it back:
// after five Backspaces the cursor at 20 would still be visible in a view from 6, yet the view
// must start at 1.
INSTANTIATE_TEST_SUITE_P(
    PathField, FieldScrolling,
    ::testing::Values(ScrollCase{"NineteenCharactersFitWithTheCursor", "", Chars(19), 0, 19},
                      ScrollCase{"TheTwentiethScrollsByOne", "", Chars(20), 1, 19},
                      ScrollCase{"TwentyFiveTypedScrollBySix", "", Chars(25), 6, 19},
                      ScrollCase{"StartingTextShowsItsEndOnFirstFocus", k25, {}, 6, 19},
                      ScrollCase{"HomeShowsTheStart", k25, {kHome}, 0, 0},
                      ScrollCase{"EndShowsTheEndAgain", k25, {kHome, kEnd}, 6, 19},
                      ScrollCase{"RightPastTheLastColumnScrolls", k25,
                                 std::vector<int>{kHome} + std::vector<int>(20, kRight), 1, 19},
                      ScrollCase{"LeftBeforeTheFirstColumnScrolls", k25, std::vector<int>(20, kLeft), 5, 0},
                      ScrollCase{"FullFieldScrollsSoTheCursorStaysInside", k40, {}, 21, 19},
                      ScrollCase{"TypingTheFortiethScrollsSoTheCursorStaysInside", "", Chars(40), 21, 19},
                      ScrollCase{"ALongerStartingTextScrollsToItsEnd", std::string(45, 'q'), {}, 26, 19},
                      ScrollCase{"EndOfAFullFieldAfterHomeScrollsBack", k40, {kHome, kEnd}, 21, 19},
                      ScrollCase{"DeletingPullsTheViewBack", k25, std::vector<int>(5, kBackspace), 1, 19},
                      ScrollCase{"AltDShowsTheStart", k25, {kAltD}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the offset is not the cursor's position less the first character shown: the view stays at 0
// and the offset stops at 1, although the text has three characters. The suite name does not clash
// with the table's, which is registered as PathField/FieldScrolling.
TEST(FieldScrolling, OneCharacterFieldAlwaysShowsItsFirstCharacter) {
  FieldEditor e = Make(Kind::YesNo, "Yes");
  e.Focus();
  EXPECT_EQ(e.first_shown(), 0);
  EXPECT_EQ(e.CursorOffset(), 1);  // just after the field: nothing more can be typed
  e.HandleKey(kHome);
  EXPECT_EQ(e.CursorOffset(), 0);
}

}  // namespace
}  // namespace quelt::toolkit
