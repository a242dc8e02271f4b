// The configuration screen on the headless console over a temporary drive:
// its picture cell by cell, the form's keys, and what reaches Settings and
// QUELT.CFG.
#include "config/config_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/console/key_codes.h"
#include "platform/base/program_end.h"
#include "support/program_end.h"
#include "support/screen_text.h"
#include "support/test_program.h"

namespace quelt::config {
namespace {

using console::Cell;
using console::CursorShape;
using testing::AttributeLegend;
using testing::AttributeLetters;
using testing::Rows;
using testing::ScreenText;
using testing::TestProgram;
using namespace quelt::keys;

const std::string kDots20(20, '\xFA');

// The script runs out while the form waits: the screen is what the user sees.
void RunUntilWaiting(TestProgram& t) { EXPECT_THROW(ShowConfigScreen(t.p()), console::ScriptExhausted); }

struct FieldPlace {
  int row;
  int width;
  int label_col;
  const char* label;
  const char* prompt;
};
const FieldPlace kFields[4] = {
    {5, 20, 19, "QUELT Path Name", "Enter QUELT.EXE Path, 255 chars Max"},
    {7, 20, 19, "PKZip Path Name", "Enter PKZIP.EXE Path, 255 chars Max"},
    {9, 1, 28, "Y or N", "Enable Authenticity Verification?"},
    {11, 1, 28, "Y or N", "Add a Default Zip Comment?"},
};

// Checks which field the screen shows focused: its text and label in the
// focused colours, every other one in the unfocused, its prompt alone on
// row 13 over the box's colours, the cursor in its row.
void ExpectFocusOn(const TestProgram& t, int focused, std::uint8_t text_on = 31, std::uint8_t text_off = 48,
                   std::uint8_t label_on = 79, std::uint8_t label_off = 78) {
  const auto& vm = t.console.shown();
  for (int i = 0; i < 4; ++i) {
    const FieldPlace& f = kFields[i];
    bool on = i + 1 == focused;
    for (int col = 35; col < 35 + f.width; ++col)
      EXPECT_EQ(vm.at(col, f.row).attr, on ? text_on : text_off) << "field " << i + 1 << " col " << col;
    for (int col = f.label_col; col <= 33; ++col)
      EXPECT_EQ(vm.at(col, f.row).attr, on ? label_on : label_off) << "label " << i + 1 << " col " << col;
    EXPECT_EQ(t.console.ShownText(f.label_col, 33, f.row), f.label);
  }
  std::string prompt = kFields[focused - 1].prompt;
  prompt.resize(35, ' ');
  EXPECT_EQ(t.console.ShownText(24, 58, 13), prompt);
  for (int col = 24; col <= 58; ++col) EXPECT_EQ(vm.at(col, 13).attr, 30) << col;
  EXPECT_EQ(t.console.shown_cursor().row, kFields[focused - 1].row);
}

TEST(ConfigScreen, FirstVisitWithoutAFileShowsFourEmptyFieldsAndTheFirstFocused) {
  TestProgram t;
  RunUntilWaiting(t);
  const auto& vm = t.console.shown();
  // Background, with no shadow beside the box.
  EXPECT_EQ(vm.at(1, 1), (Cell{176, 15}));
  EXPECT_EQ(vm.at(80, 25), (Cell{176, 15}));
  // The framed box with its title, the fields of dots with their labels and
  // nothing around them, and the first field's prompt.
  EXPECT_EQ(ScreenText(vm, {14, 2, 67, 15}), Rows({"░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                                                   "░╔═════════════ Configuration Screen ══════════════╗░░",
                                                   "░║                                                 ║░░",
                                                   "░║   QUELT Path Name ····················          ║░░",
                                                   "░║                                                 ║░░",
                                                   "░║   PKZip Path Name ····················          ║░░",
                                                   "░║                                                 ║░░",
                                                   "░║            Y or N ·                             ║░░",
                                                   "░║                                                 ║░░",
                                                   "░║            Y or N ·                             ║░░",
                                                   "░║                                                 ║░░",
                                                   "░║        Enter QUELT.EXE Path, 255 chars Max      ║░░",
                                                   "░╚═════════════════════════════════════════════════╝░░",
                                                   "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░"}));
  // . 0F background, f 1B frame, b 1E interior, W 1F title, help text and
  // the focused field, L 4F its label, l 4E the other labels, c 30 the other
  // fields, g 12 the help box.
  const AttributeLegend colours{{0x0F, '.'}, {0x1B, 'f'}, {0x1F, 'W'}, {0x1E, 'b'},
                                {0x4F, 'L'}, {0x4E, 'l'}, {0x30, 'c'}, {0x12, 'g'}};
  EXPECT_EQ(AttributeLetters(vm, {14, 2, 67, 15}, colours),
            Rows({"......................................................",
                  ".ffffffffffffffWWWWWWWWWWWWWWWWWWWWWWfffffffffffffff..",
                  ".fbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbf..",
                  ".fbbbLLLLLLLLLLLLLLLbWWWWWWWWWWWWWWWWWWWWbbbbbbbbbbf..",
                  ".fbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbf..",
                  ".fbbblllllllllllllllbccccccccccccccccccccbbbbbbbbbbf..",
                  ".fbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbf..",
                  ".fbbbbbbbbbbbbllllllbcbbbbbbbbbbbbbbbbbbbbbbbbbbbbbf..",
                  ".fbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbf..",
                  ".fbbbbbbbbbbbbllllllbcbbbbbbbbbbbbbbbbbbbbbbbbbbbbbf..",
                  ".fbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbf..",
                  ".fbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbf..",
                  ".fffffffffffffffffffffffffffffffffffffffffffffffffff..",
                  "......................................................"}));
  // The help box.
  EXPECT_EQ(ScreenText(vm, {9, 18, 71, 22}), Rows({"░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░",
                                                   "░┌───────────────────────────────────────────────────────────┐░",
                                                   "░│  Press TAB to switch fields, F10 to save and ESC to quit  │░",
                                                   "░└───────────────────────────────────────────────────────────┘░",
                                                   "░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░"}));
  EXPECT_EQ(AttributeLetters(vm, {9, 18, 71, 22}, colours),
            Rows({"...............................................................",
                  ".ggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg.",
                  ".gggWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWggg.",
                  ".ggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg.",
                  "..............................................................."}));
  ExpectFocusOn(t, 1);
  EXPECT_EQ(t.console.shown_cursor(), (console::CursorState{35, 5, CursorShape::Underline}));
  EXPECT_TRUE(t.console.pointer_visible());
}

TEST(ConfigScreen, MonochromeFieldsAndLabels) {
  // The second argument turns colour off. The Tab then moves to field 2, so the check covers a
  // path field both with and without the focus.
  TestProgram t(25, false);
  t.console.PushKey(kTab);
  RunUntilWaiting(t);
  // Only the colours of fields and labels differ from the colour case: 15 with the focus and 7
  // without. The prompt's row is still expected in 30.
  ExpectFocusOn(t, 2, 15, 7, 15, 7);
  // The field's dots are drawn in monochrome too, 250 being the same character as '\xFA'.
  EXPECT_EQ(t.console.shown().at(35, 7).ch, 250);
}

// The keys are pressed in order from a fresh screen with field 1 focused, and focused is the
// number of the field that must have the focus at the end.
struct FocusCase {
  const char* name;
  std::vector<int> keys;
  int focused;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const FocusCase& c, std::ostream* os) { *os << c.name; }
};

class ConfigFocus : public ::testing::TestWithParam<FocusCase> {};

TEST_P(ConfigFocus, MovesRedrawTheOldFieldAndEraseItsPrompt) {
  TestProgram t;
  // All keys are queued before the screen opens. It works through them and then asks for one more,
  // and that is the moment at which the picture is checked.
  for (int k : GetParam().keys) t.console.PushKey(k);
  RunUntilWaiting(t);
  ExpectFocusOn(t, GetParam().focused);
}

// The four fields form a ring in both directions. The last case tabs to field 2 first: if Enter
// and Down moved forward and Up moved back, it would end on field 3, so the keys can't cancel each
// other out.
INSTANTIATE_TEST_SUITE_P(Keys, ConfigFocus,
                         ::testing::Values(FocusCase{"TabOnce", {kTab}, 2}, FocusCase{"TabTwice", {kTab, kTab}, 3},
                                           FocusCase{"TabThrice", {kTab, kTab, kTab}, 4},
                                           FocusCase{"TabFourTimesReturnsToTheFirst", {kTab, kTab, kTab, kTab}, 1},
                                           FocusCase{"ShiftTabFromTheFirstGoesToTheLast", {kShiftTab}, 4},
                                           FocusCase{"ShiftTabFromTheLastToTheOneBefore", {kShiftTab, kShiftTab}, 3},
                                           FocusCase{"EnterUpAndDownLeaveTheFocus", {kTab, kEnter, kUp, kDown}, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigScreen, AClickOnALabelMovesTheFocusThere) {
  TestProgram t;
  // Column 19 is the first cell of the label on row 7, well left of the field itself.
  t.console.Click(19, 7);
  RunUntilWaiting(t);
  ExpectFocusOn(t, 2);
}

TEST(ConfigScreen, EnterUpAndDownChangeNothingOnTheScreen) {
  TestProgram before, after;
  before.console.Type("C:\\UTIL");
  // Puts the cursor on the last letter rather than after it, so a key that sent the cursor to
  // either end of the text would show in the comparison.
  before.console.PushKey(kLeft);
  after.console.Type("C:\\UTIL");
  after.console.PushKeys({kLeft, kEnter, kUp, kDown});
  RunUntilWaiting(before);
  RunUntilWaiting(after);
  // Two separate programs are compared cell by cell, so the test needs no picture of its own and
  // stays valid if the layout changes.
  EXPECT_EQ(after.console.shown().cells(), before.console.shown().cells());
  EXPECT_EQ(after.console.shown_cursor(), before.console.shown_cursor());
  // The keys are ignored silently. Unlike a refused character, they make no sound.
  EXPECT_TRUE(after.console.tones().empty());
}

TEST(ConfigScreen, ALongPathScrollsWithinTheTwentyColumns) {
  const std::string path = "C:\\DIRECTORY\\SUBDIRECTORY";  // 25 characters
  ASSERT_EQ(path.size(), 25u);
  TestProgram t;
  t.console.Type(path);
  RunUntilWaiting(t);
  // Characters 7 to 25 and the empty position under the cursor.
  EXPECT_EQ(t.console.ShownText(35, 54, 5), path.substr(6) + "\xFA");
  // The column just right of the field must still have the box's interior, which shows that the
  // long text doesn't spill over.
  EXPECT_EQ(t.console.shown().at(55, 5), (Cell{' ', 30}));
  EXPECT_EQ(t.console.shown_cursor(), (console::CursorState{54, 5, CursorShape::Underline}));

  TestProgram home;
  home.console.Type(path);
  // Home brings the start of the text back into view, so the field shows characters 1 to 20 and no
  // empty position.
  home.console.PushKey(kHome);
  RunUntilWaiting(home);
  EXPECT_EQ(home.console.ShownText(35, 54, 5), path.substr(0, 20));
  EXPECT_EQ(home.console.shown_cursor().col, 35);
}

// A path field at the lengths around its 20 columns, far beyond them and at
// its 255-character limit, typed or loaded from QUELT.CFG: the text scrolls
// so that the cursor stands just after it, always inside the field's columns
// 35 to 54.
struct PathLengthCase {
  int length;
  bool loaded;
  int field;  // 1 or 2
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const PathLengthCase& c, std::ostream* os) {
    *os << "length " << c.length << (c.loaded ? ", loaded" : ", typed") << ", field " << c.field;
  }
};

class ConfigPathFieldLength : public ::testing::TestWithParam<PathLengthCase> {};

TEST_P(ConfigPathFieldLength, KeepsTheCursorInsideTheTwentyColumns) {
  const PathLengthCase& c = GetParam();
  std::string path = "C:\\";
  while (static_cast<int>(path.size()) < c.length) path += "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefgh";
  path.resize(static_cast<std::size_t>(c.length));
  const int row = kFields[c.field - 1].row;
  TestProgram t;
  if (c.loaded) {
    const std::string other = "C:\\OTHER";
    t.drive.Write("QUELT.CFG",
                  (c.field == 1 ? path : other) + "\r\n" + (c.field == 2 ? path : other) + "\r\nN\r\nN\r\n");
    if (c.field == 2) t.console.PushKey(kTab);
  } else {
    if (c.field == 2) t.console.PushKey(kTab);
    t.console.Type(path);
  }
  RunUntilWaiting(t);
  EXPECT_TRUE(t.console.tones().empty()) << "a character was refused";
  // The characters after the first shown, then the empty position the cursor stands on.
  const int first = std::max(0, c.length - 19);
  std::string shown = path.substr(static_cast<std::size_t>(first));
  shown.resize(20, '\xFA');
  EXPECT_EQ(t.console.ShownText(35, 54, row), shown);
  for (int col = 35; col <= 54; ++col) EXPECT_EQ(t.console.shown().at(col, row).attr, 31) << col;
  EXPECT_EQ(t.console.shown().at(55, row), (Cell{' ', 30}));
  EXPECT_EQ(t.console.shown_cursor(), (console::CursorState{35 + std::min(c.length, 19), row, CursorShape::Underline}));
}

std::vector<PathLengthCase> PathLengthCases() {
  std::vector<PathLengthCase> cases;
  for (int field : {1, 2})
    for (bool loaded : {false, true})
      for (int length : {19, 20, 21, 39, 40, 41, 79, 200, 255}) cases.push_back({length, loaded, field});
  // Longer than may be typed, but that is what the file holds: shown whole.
  for (int field : {1, 2}) cases.push_back({300, true, field});
  return cases;
}

// Field, origin and length together are different for every case, which GoogleTest requires of the
// names.
INSTANTIATE_TEST_SUITE_P(Lengths, ConfigPathFieldLength, ::testing::ValuesIn(PathLengthCases()), [](const auto& info) {
  const PathLengthCase& c = info.param;
  return "Field" + std::to_string(c.field) + (c.loaded ? "Loaded" : "Typed") + std::to_string(c.length);
});

// start is the setting before the screen opens, stored the value expected after the keys, and
// beeps the number of refused characters among them.
struct YesNoCase {
  const char* name;
  std::string start;
  std::vector<int> keys;
  std::string stored;
  int beeps;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const YesNoCase& c, std::ostream* os) { *os << c.name; }
};

class ConfigYesNoField : public ::testing::TestWithParam<YesNoCase> {};

// Field 3 and field 4 behave alike; each case runs on both.
TEST_P(ConfigYesNoField, TakesOnlyYAndNAsCapitals) {
  const YesNoCase& c = GetParam();
  for (int field : {3, 4}) {
    TestProgram t;
    auto& s = t.p().Settings;
    (field == 3 ? s.AuthenticityVerification : s.DefaultZipComment) = c.start;
    // Two Tabs lead to field 3, three to field 4. The cursor then stands after the starting
    // letter, if there is one.
    for (int i = 1; i < field; ++i) t.console.PushKey(kTab);
    for (int k : c.keys) t.console.PushKey(k);
    RunUntilWaiting(t);
    int row = kFields[field - 1].row;
    // An empty result shows as the dot, 250. The field still has the focus, hence attribute 31.
    EXPECT_EQ(t.console.shown().at(35, row),
              (Cell{static_cast<std::uint8_t>(c.stored.empty() ? 250 : c.stored[0]), 31}))
        << "field " << field;
    EXPECT_EQ(static_cast<int>(t.console.tones().size()), c.beeps) << "field " << field;
    for (const auto& tone : t.console.tones()) EXPECT_EQ(tone.tone, (console::Tone{2000, 100}));

    // A second run with the same keys, because the first one is broken off by the exhausted script
    // and can show only the screen. This one ends with Esc, so the value can be checked in
    // Settings.
    TestProgram saved;
    auto& s2 = saved.p().Settings;
    (field == 3 ? s2.AuthenticityVerification : s2.DefaultZipComment) = c.start;
    for (int i = 1; i < field; ++i) saved.console.PushKey(kTab);
    for (int k : c.keys) saved.console.PushKey(k);
    saved.console.PushKey(kEsc);
    ShowConfigScreen(saved.p());
    EXPECT_EQ(field == 3 ? s2.AuthenticityVerification : s2.DefaultZipComment, c.stored) << "field " << field;
  }
}

// A full field refuses another letter while the cursor is behind the first, as in
// StartingYRefusesN. Left or Home puts the cursor on the letter, and typing then replaces it.
// After Ins the same key would have to push the Y along, for which there is no room, so it is
// refused and the Y stays.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigYesNoField,
    ::testing::Values(
        YesNoCase{"LowerYStoredAsCapital", "", {'y'}, "Y", 0}, YesNoCase{"LowerNStoredAsCapital", "", {'n'}, "N", 0},
        YesNoCase{"XRefused", "", {'x'}, "", 1}, YesNoCase{"DigitRefused", "", {'1'}, "", 1},
        YesNoCase{"SecondLetterRefused", "", {'y', 'n'}, "Y", 1}, YesNoCase{"StartingYRefusesN", "Y", {'n'}, "Y", 1},
        YesNoCase{"LeftThenN", "Y", {kLeft, 'n'}, "N", 0}, YesNoCase{"HomeThenN", "Y", {kHome, 'n'}, "N", 0},
        YesNoCase{"BackspaceThenN", "Y", {kBackspace, 'n'}, "N", 0}, YesNoCase{"AltDThenN", "Y", {kAltD, 'n'}, "N", 0},
        YesNoCase{"InsertModeInTheFullFieldRefuses", "Y", {kHome, kIns, 'n'}, "Y", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Types the four values in order, TAB between them.
void TypeAll(TestProgram& t, const std::string& program, const std::string& archiver, char verify, char comment) {
  // Alt-D empties the field first. Without it, typing would add to whatever was loaded from the
  // file or left in Settings.
  t.console.PushKey(kAltD);
  t.console.Type(program);
  t.console.PushKeys({kTab, kAltD});
  t.console.Type(archiver);
  // The two letters are sent as key codes like the others. The focus ends on field 4, so the
  // caller can press Esc or F10 directly.
  t.console.PushKeys({kTab, kAltD, verify, kTab, kAltD, comment});
}

TEST(ConfigScreen, EscCopiesTheFieldsIntoSettingsAndWritesNothing) {
  TestProgram t;
  // The Y/N letters are given in lower case, so the capitals expected below also show that the
  // form converts them.
  TypeAll(t, "C:\\UTIL", "C:\\PKZIP", 'y', 'n');
  t.console.PushKey(kEsc);
  ShowConfigScreen(t.p());
  const auto& s = t.p().Settings;
  EXPECT_EQ(s.ProgramPath, "C:\\UTIL");
  EXPECT_EQ(s.ArchiverPath, "C:\\PKZIP");
  EXPECT_EQ(s.AuthenticityVerification, "Y");
  EXPECT_EQ(s.DefaultZipComment, "N");
  // The whole drive is checked, not just QUELT.CFG, so a stray temporary file would be noticed as
  // well.
  EXPECT_TRUE(std::filesystem::is_empty(t.drive.path()));
  EXPECT_TRUE(t.p().ConfigPath.empty());

  // Without a file the next visit starts from those values.
  RunUntilWaiting(t);
  // The text is filled up with dots to the 20 columns: 7 + 13 here and 8 + 12 in the next field.
  EXPECT_EQ(t.console.ShownText(35, 54, 5), "C:\\UTIL" + std::string(13, '\xFA'));
  EXPECT_EQ(t.console.ShownText(35, 54, 7), "C:\\PKZIP" + std::string(12, '\xFA'));
  EXPECT_EQ(t.console.shown().at(35, 9).ch, 'Y');
  EXPECT_EQ(t.console.shown().at(35, 11).ch, 'N');
  // Just after the 7 characters of C:\UTIL, 35 + 7.
  EXPECT_EQ(t.console.shown_cursor().col, 42);
}

TEST(ConfigScreen, WithoutAMouseThePointerStaysHidden) {
  // The third argument leaves out the mouse. With the default, the first-visit test above expects
  // a visible pointer.
  TestProgram t(25, true, false);
  t.console.PushKey(kEsc);
  ShowConfigScreen(t.p());
  EXPECT_FALSE(t.console.pointer_visible());
}

// --- With QUELT.CFG on the drive ---

const char kStoredFile[] = "C:\\UTIL\r\nC:\\PKZIP\r\nY\r\nN\r\n";

TEST(ConfigScreenFile, AFoundFileShowsItsFourLines) {
  TestProgram t;
  t.drive.Write("QUELT.CFG", kStoredFile);
  // Must not appear on the screen: when a file is found, its lines take the place of what Settings
  // held.
  t.p().Settings.ProgramPath = "C:\\OLD";
  RunUntilWaiting(t);
  EXPECT_EQ(t.p().ConfigPath, "C:\\QUELT.CFG");
  EXPECT_EQ(t.console.ShownText(35, 54, 5), "C:\\UTIL" + std::string(13, '\xFA'));
  EXPECT_EQ(t.console.ShownText(35, 54, 7), "C:\\PKZIP" + std::string(12, '\xFA'));
  // Attribute 48 because these fields don't have the focus, which is on field 1.
  EXPECT_EQ(t.console.shown().at(35, 9), (Cell{'Y', 48}));
  EXPECT_EQ(t.console.shown().at(35, 11), (Cell{'N', 48}));
  // The cursor just after the starting text.
  EXPECT_EQ(t.console.shown_cursor(), (console::CursorState{42, 5, CursorShape::Underline}));
}

TEST(ConfigScreenFile, F10WritesProgramPathQueltCfgWhenNoneWasFound) {
  TestProgram t;
  // The directory has to be there beforehand, since a save into a missing one ends the program
  // with error 3.
  std::filesystem::create_directory(t.drive.path() / "UTIL");
  TypeAll(t, "C:\\UTIL", "C:\\PKZIP", 'Y', 'N');
  t.console.PushKey(kF10);
  ShowConfigScreen(t.p());
  EXPECT_EQ(t.drive.Read("UTIL/QUELT.CFG"), kStoredFile);
  // Saving doesn't record the new file's name. ConfigPath still says what the search at the start
  // found, which was nothing.
  EXPECT_TRUE(t.p().ConfigPath.empty());
}

TEST(ConfigScreenFile, F10WritesToProgramPathWhileConfigPathKeepsNamingTheFoundFile) {
  TestProgram t;
  std::filesystem::create_directory(t.drive.path() / "UTIL");
  // Every line differs from what is typed below, so the check that this file is unchanged can't
  // pass by accident.
  t.drive.Write("QUELT.CFG", "C:\\OTHER\r\nC:\\ARC\r\nN\r\nY\r\n");
  TypeAll(t, "C:\\UTIL", "C:\\PKZIP", 'y', 'n');
  t.console.PushKey(kF10);
  ShowConfigScreen(t.p());
  EXPECT_EQ(t.drive.Read("UTIL/QUELT.CFG"), kStoredFile);
  EXPECT_EQ(t.drive.Read("QUELT.CFG"), "C:\\OTHER\r\nC:\\ARC\r\nN\r\nY\r\n");
  EXPECT_EQ(t.p().ConfigPath, "C:\\QUELT.CFG");
}

// A path longer than may be typed, written into QUELT.CFG by hand: the
// field holds it whole, and F10 saves it as it is, never cut to 40 (a cut
// path names another directory).
TEST(ConfigScreenFile, F10SavesAPathLongerThanFortyWhole) {
  const std::string forty_three = "C:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\EXYZ";
  ASSERT_EQ(forty_three.size(), 43u);
  TestProgram t;
  // The program path is the root, so the file found and the file written are the same one, and the
  // result can be compared with the whole original.
  t.drive.Write("QUELT.CFG", "C:\\\r\n" + forty_three + "\r\nN\r\nN\r\n");
  // Nothing is typed, so whatever happens to the long path comes from loading and saving alone.
  t.console.PushKey(kF10);
  ShowConfigScreen(t.p());
  EXPECT_EQ(t.p().Settings.ArchiverPath, forty_three);
  EXPECT_EQ(t.drive.Read("QUELT.CFG"), "C:\\\r\n" + forty_three + "\r\nN\r\nN\r\n");
}

// A DOS path of exactly `length` characters, "C:" and directories of at
// most eight characters, made on the drive.
std::string MadeDirectory(TestProgram& t, int length) {
  std::string dos = "C:";
  std::filesystem::path host = t.drive.path();
  for (int n = 0; static_cast<int>(dos.size()) < length; ++n) {
    int left = length - static_cast<int>(dos.size()) - 1;  // after the backslash
    int take = std::min(8, left == 9 ? 7 : left);          // never leave a lone backslash
    std::string name =
        std::string(1, static_cast<char>('A' + n % 26)) + std::string(static_cast<std::size_t>(take - 1), 'X');
    dos += "\\" + name;
    host /= name;
  }
  std::filesystem::create_directories(host);
  return dos;
}

class ConfigPathSaved : public ::testing::TestWithParam<int> {};

// Typed into both path fields, far past their 20 columns: F10 saves QUELT.CFG
// in that very directory, with both paths whole, and the next visit shows
// them again.
TEST_P(ConfigPathSaved, TypedPathsAreSavedWholeAndReadBack) {
  TestProgram t;
  const std::string program = MadeDirectory(t, GetParam());
  ASSERT_EQ(static_cast<int>(program.size()), GetParam());
  const std::string archiver = "D:" + program.substr(2);
  TypeAll(t, program, archiver, 'N', 'N');
  t.console.PushKey(kF10);
  ShowConfigScreen(t.p());
  EXPECT_TRUE(t.console.tones().empty()) << "a character was refused";
  std::string saved;  // the directory on the drive, as the host names it
  for (std::size_t from = 3; from < program.size();) {
    std::size_t to = std::min(program.find('\\', from), program.size());
    saved += program.substr(from, to - from) + "/";
    from = to + 1;
  }
  const std::string file = program + "\r\n" + archiver + "\r\nN\r\nN\r\n";
  EXPECT_EQ(t.drive.Read(saved + "QUELT.CFG"), file);
  // Read again, the file gives the fields back whole.
  TestProgram u;
  u.drive.Write("QUELT.CFG", t.drive.Read(saved + "QUELT.CFG"));
  u.console.PushKey(kEsc);
  ShowConfigScreen(u.p());
  EXPECT_EQ(u.p().Settings.ProgramPath, program);
  EXPECT_EQ(u.p().Settings.ArchiverPath, archiver);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ConfigPathSaved, ::testing::Values(40, 41, 79, 200, 255),
                         [](const auto& info) { return "Length" + std::to_string(info.param); });

// One character more than a path field takes: the field refuses it with a
// beep and holds the path's start, a path that names another directory. F10
// then saves nothing: it beeps, says which field is cut on row 17 and puts
// the focus there; once the user has shortened the path, F10 saves it.
TEST(ConfigScreenFile, APathCutAtTheFieldsEndIsNeverSaved) {
  const std::string long_path = "C:\\" + std::string(253, 'P');  // 256 characters
  for (int field : {1, 2}) {
    TestProgram t;
    t.drive.Write("QUELT.CFG", "C:\\\r\nC:\\ARC\r\nN\r\nN\r\n");
    const std::string old = t.drive.Read("QUELT.CFG");
    if (field == 2) t.console.PushKey(kTab);
    t.console.PushKey(kAltD);
    t.console.Type(long_path);
    if (field == 1) t.console.PushKey(kTab);  // the focus elsewhere when F10 comes
    t.console.PushKey(kF10);
    RunUntilWaiting(t);
    EXPECT_EQ(t.drive.Read("QUELT.CFG"), old) << field;
    EXPECT_EQ(t.console.tones().size(), 2u) << field;  // the refused character, then F10
    const std::string line = std::string(field == 1 ? "QUELT Path Name" : "PKZip Path Name") +
                             " is cut at 255 characters: shorten it, then F10";
    const int start = (80 - static_cast<int>(line.size())) / 2 + 1;
    EXPECT_EQ(t.console.ShownText(start, start + static_cast<int>(line.size()) - 1, 17), line) << field;
    for (int col = start; col < start + static_cast<int>(line.size()); ++col)
      EXPECT_EQ(t.console.shown().at(col, 17).attr, 79) << field << " col " << col;
    EXPECT_EQ(t.console.shown_cursor().row, kFields[field - 1].row) << field;
  }
  // Shortened by one character, the archiver's path is the user's: F10 saves it.
  TestProgram t;
  t.drive.Write("QUELT.CFG", "C:\\\r\nC:\\ARC\r\nN\r\nN\r\n");
  t.console.PushKeys({kTab, kAltD});
  t.console.Type(long_path);
  t.console.PushKeys({kF10, kBackspace, kF10});
  ShowConfigScreen(t.p());
  EXPECT_EQ(t.drive.Read("QUELT.CFG"), "C:\\\r\n" + long_path.substr(0, 254) + "\r\nN\r\nN\r\n");
}

TEST(ConfigScreenFile, F10RewritesTheFileFoundAlongPathAtProgramPath) {
  TestProgram t;
  t.drive.Write("UTIL/QUELT.CFG", "C:\\UTIL\r\nC:\\ARC\r\nN\r\nY\r\n");
  // The file is not in the current directory, so PATH is the only way to it. The variable takes a
  // host path, while the name found is checked as a DOS name.
  t.dos->environment.SetHostPathVariable((t.drive.path() / "UTIL").string());
  t.console.PushKeys({kTab, kAltD});
  t.console.Type("C:\\PKZIP");
  // Left is needed in both Y/N fields. The cursor starts behind the loaded letter, where a full
  // field would refuse the new one.
  t.console.PushKeys({kTab, kLeft, 'y', kTab, kLeft, 'n', kF10});
  ShowConfigScreen(t.p());
  EXPECT_EQ(t.drive.Read("UTIL/QUELT.CFG"), kStoredFile);
  EXPECT_EQ(t.p().ConfigPath, "C:\\UTIL\\QUELT.CFG");
}

TEST(ConfigScreenFile, EscWritesNothingAndTheNextVisitShowsTheFileAgain) {
  TestProgram t;
  t.drive.Write("QUELT.CFG", kStoredFile);
  TypeAll(t, "C:\\ELSEWHERE", "C:\\ARC", 'n', 'y');
  t.console.PushKey(kEsc);
  ShowConfigScreen(t.p());
  // Settings does take the typed values, even though the file keeps the old ones. The two differ
  // until the file is read again.
  EXPECT_EQ(t.p().Settings.ProgramPath, "C:\\ELSEWHERE");
  EXPECT_EQ(t.drive.Read("QUELT.CFG"), kStoredFile);
  // The second visit reads the file once more, so the typed values are lost. Without a file they
  // would have been the starting values.
  RunUntilWaiting(t);
  EXPECT_EQ(t.console.ShownText(35, 54, 5), "C:\\UTIL" + std::string(13, '\xFA'));
  EXPECT_EQ(t.console.shown().at(35, 9).ch, 'Y');
}

TEST(ConfigScreenFile, F10WithAnEmptyProgramPathWritesTheRootOfTheDrive) {
  TestProgram t;
  std::filesystem::create_directory(t.drive.path() / "WORK");
  // This changes the current directory of the whole test process, not just of this program. It
  // makes WORK the place where a relative name would end up.
  std::filesystem::current_path(t.drive.path() / "WORK");
  t.console.PushKey(kF10);
  ShowConfigScreen(t.p());
  EXPECT_EQ(t.drive.Read("QUELT.CFG"), "\r\n\r\n\r\n\r\n");
  // With an empty program path, the name must still start at the root. A file here would mean it
  // was taken relative to the current directory.
  EXPECT_FALSE(std::filesystem::exists(t.drive.path() / "WORK" / "QUELT.CFG"));
}

TEST(ConfigScreenFile, F10WithAProgramPathNamingNoDirectoryStopsWithError3) {
  TestProgram t;
  t.drive.Write("QUELT.CFG", kStoredFile);
  // Clears the C:\UTIL loaded from the file, so that C:\NOWHERE is the entire program path.
  t.console.PushKey(kAltD);
  t.console.Type("C:\\NOWHERE");
  t.console.PushKey(kF10);
  ProgramEnd end = testing::EndOf([&] { ShowConfigScreen(t.p()); });
  EXPECT_EQ(end.exit_code, 3);
  // Only the error number and the shape of the line are checked. The start fixes the number, the
  // length leaves room for a four-digit segment and offset, and the end fixes the full stop and
  // line end; the address itself may change.
  EXPECT_EQ(end.report.rfind("Runtime error 003 at ", 0), 0u) << end.report;
  EXPECT_EQ(end.report.size(), std::string("Runtime error 003 at 0000:0000.\r\n").size()) << end.report;
  EXPECT_EQ(end.report.substr(end.report.size() - 3), ".\r\n");
  EXPECT_EQ(t.drive.Read("QUELT.CFG"), kStoredFile);
  // The failed save must not leave a new directory behind, just as the file it was loaded from
  // must stay as it was.
  EXPECT_FALSE(std::filesystem::exists(t.drive.path() / "NOWHERE"));
}

}  // namespace
}  // namespace quelt::config
