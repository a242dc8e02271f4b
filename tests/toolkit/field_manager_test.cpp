// A form of two fields on the headless console: focus moves, mouse, cursor,
// refusals and how the form ends.
#include "toolkit/field_manager.h"

#include <gtest/gtest.h>

#include "platform/console/headless_console.h"
#include "platform/console/key_codes.h"
#include "support/screen_text.h"
#include "toolkit/picture_field.h"
#include "toolkit/text_field.h"

namespace quelt::toolkit {
namespace {

using console::Cell;
using console::CursorShape;
using console::Tone;
using testing::AttributeLegend;
using testing::AttributeLetters;
using testing::Rows;
using testing::ScreenText;
using namespace quelt::keys;

// A text field "abc" at (30, 5) ten columns wide with the label "Name" and a
// one-character Y/N field at (30, 8) with "Y or N", prompts on row 13, over a
// screen of blanks in 30.
struct TwoFieldForm {
  TwoFieldForm() {
    FillRect(c.video(), Rect{1, 1, 80, 25}, ' ', 30);
    c.SetCursor(1, 25);
    form.SetColours(FieldColours{31, 48, 79, 78});  // white on blue, black on cyan, white and yellow on red
    form.SetControlKeys(StandardControlKeys());
    auto name = std::make_unique<TextField>(30, 5, 10, 30, CharRange{32, 255}, "abc");
    name->SetLabel("Name");  // columns 25 to 28
    name->SetPrompt(20, 13, "Type a name");
    form.Add(std::move(name));
    auto yes = std::make_unique<PictureField>(30, 8, "!", "YyNn", "");
    yes->SetLabel("Y or N");  // columns 23 to 28
    yes->SetPrompt(20, 13, "Yes?");
    form.Add(std::move(yes));
  }
  // Runs the form until the script ends while it waits.
  void RunUntilWaiting() { EXPECT_THROW(form.Run(), console::ScriptExhausted); }
  int FocusedOnScreen() const {
    bool first = c.shown().at(30, 5).attr == 31, second = c.shown().at(30, 8).attr == 31;
    EXPECT_NE(first, second) << "exactly one field is focused";
    return first ? 1 : 2;
  }
  std::vector<Tone> Tones() const {
    std::vector<Tone> t;
    for (const auto& played : c.tones()) t.push_back(played.tone);
    return t;
  }

  console::HeadlessConsole c;
  Toolkit tk{c};
  FieldManager form{tk};
};

TEST(FieldManager, FocusedFieldLabelAndPromptDrawnOthersUnfocused) {
  TwoFieldForm f;
  f.RunUntilWaiting();
  const auto& vm = f.c.shown();
  // The focused field and its label in the focused colours, one blank
  // column between them; the other field and label unfocused; the focused
  // field's prompt on row 13 over the screen's colours.
  EXPECT_EQ(ScreenText(vm, {20, 5, 41, 13}),
            Rows({"     Name abc·······  ", "                      ", "                      ",
                  "   Y or N ·           ", "                      ", "                      ",
                  "                      ", "                      ", "Type a name           "}));
  // . 1E the screen, W 1F focused field, L 4F its label, c 30 the other
  // field, l 4E its label.
  const AttributeLegend colours{{0x1E, '.'}, {0x1F, 'W'}, {0x4F, 'L'}, {0x4E, 'l'}, {0x30, 'c'}};
  EXPECT_EQ(AttributeLetters(vm, {20, 5, 41, 13}, colours),
            Rows({".....LLLL.WWWWWWWWWW..", "......................", "......................",
                  "...llllll.c...........", "......................", "......................",
                  "......................", "......................", "......................"}));
  EXPECT_EQ(f.c.shown_cursor(), (console::CursorState{33, 5, CursorShape::Underline}));
}

TEST(FieldManager, MovingTheFocusRedrawsBothAndErasesTheOldPrompt) {
  TwoFieldForm f;
  f.c.PushKey(kTab);
  f.RunUntilWaiting();
  EXPECT_EQ(f.FocusedOnScreen(), 2);
  EXPECT_EQ(f.c.shown().at(30, 5).attr, 48);
  EXPECT_EQ(f.c.shown().at(25, 5).attr, 78);
  EXPECT_EQ(f.c.shown().at(23, 8).attr, 79);
  // "Yes?" over the first four columns, the rest of the longer prompt blank.
  EXPECT_EQ(f.c.ShownText(20, 31, 13), "Yes?        ");
  EXPECT_EQ(f.c.shown().at(30, 13).attr, 30);
  EXPECT_EQ(f.c.shown_cursor(), (console::CursorState{30, 8, CursorShape::Underline}));
}

TEST(FieldManager, FocusWrapsBothWays) {
  for (auto [key, presses, focused] :
       std::vector<std::tuple<int, int, int>>{{kTab, 2, 1}, {kShiftTab, 1, 2}, {kShiftTab, 2, 1}}) {
    TwoFieldForm f;
    for (int i = 0; i < presses; ++i) f.c.PushKey(key);
    f.RunUntilWaiting();
    EXPECT_EQ(f.FocusedOnScreen(), focused) << key << " x" << presses;
    EXPECT_EQ(f.form.focused(), focused);
  }
}

TEST(FieldManager, ClickOnAnotherFieldOrItsLabelMovesTheFocus) {
  struct ClickCase {
    int col, row, focused;
  };
  for (auto [col, row, focused] :
       std::vector<ClickCase>{{30, 8, 2}, {23, 8, 2}, {28, 8, 2}, {29, 8, 1}, {31, 8, 1}, {30, 7, 1}, {60, 5, 1}}) {
    TwoFieldForm f;
    f.c.Click(col, row);
    f.RunUntilWaiting();
    EXPECT_EQ(f.FocusedOnScreen(), focused) << col << "," << row;
  }
}

TEST(FieldManager, ClickOnTheFocusedFieldKeepsItsCursor) {
  TwoFieldForm f;
  f.c.PushKey(kHome);
  f.c.Click(25, 5);
  f.c.Click(35, 5);
  f.RunUntilWaiting();
  EXPECT_EQ(f.c.shown_cursor().col, 30);
}

TEST(FieldManager, TypingRedrawsTheFieldAndMovesTheCursor) {
  TwoFieldForm f;
  f.c.Type("de");
  f.c.PushKey(kIns);
  f.RunUntilWaiting();
  EXPECT_EQ(f.c.ShownText(30, 39, 5), "abcde\xFA\xFA\xFA\xFA\xFA");
  EXPECT_EQ(f.c.shown_cursor(), (console::CursorState{35, 5, CursorShape::HalfBlock}));
}

TEST(FieldManager, RefusedCharacterBeepsAndChangesNothing) {
  TwoFieldForm f;
  f.c.PushKeys({kTab, 'x'});
  f.RunUntilWaiting();
  EXPECT_EQ(f.Tones(), (std::vector<Tone>{{2000, 100}}));
  EXPECT_EQ(f.c.shown().at(30, 8), (Cell{250, 31}));
  EXPECT_EQ(f.form.field(2).text(), "");
}

TEST(FieldManager, EscLeavesAtOnceWithTheScreenAsItWas) {
  TwoFieldForm f;
  f.c.PushKeys({kTab, 'y', kEsc});
  EXPECT_EQ(f.form.Run(), kFormLeft);
  EXPECT_EQ(f.c.video().cells(), f.c.shown().cells());
  EXPECT_EQ(f.form.field(2).text(), "Y");
  // The cursor is put back as the form found it.
  EXPECT_EQ(f.c.cursor(), (console::CursorState{1, 25, CursorShape::Underline}));
}

TEST(FieldManager, F10FinishesWithTheFocusedFieldUnfocusedAndItsPromptErased) {
  TwoFieldForm f;
  f.c.PushKeys({kHome, 'X', kF10});
  EXPECT_EQ(f.form.Run(), kFormFinished);
  EXPECT_EQ(f.form.field(1).text(), "Xbc");
  EXPECT_EQ(f.c.video().at(30, 5), (Cell{'X', 48}));
  EXPECT_EQ(f.c.video().at(25, 5).attr, 78);
  EXPECT_EQ(f.c.Text(20, 30, 13), std::string(11, ' '));
  EXPECT_EQ(f.c.video().at(20, 13).attr, 30);
}

TEST(FieldManager, KeysAreReadThroughTheKeyReaderSoTheKeyClickSounds) {
  TwoFieldForm f;
  f.tk.keys.SetClick(true);
  f.c.PushKeys({'d', kTab, kEsc});
  EXPECT_EQ(f.form.Run(), kFormLeft);
  EXPECT_EQ(f.Tones(), (std::vector<Tone>{{50, 5}, {50, 5}, {50, 5}}));
}

}  // namespace
}  // namespace quelt::toolkit
