// The description editor on the headless console, cell by cell, and the
// archive's display name.
#include "describe/description_editor.h"

#include <gtest/gtest.h>

#include "describe/archive_display_name.h"
#include "platform/console/key_codes.h"
#include "support/screen_text.h"
#include "support/test_program.h"
#include "toolkit/screen_writer.h"

namespace quelt::describe {
namespace {

using console::Cell;
using console::CursorShape;
using console::CursorState;
using testing::AttributeLegend;
using testing::AttributeLetters;
using testing::Rows;
using testing::ScreenText;
using testing::TestProgram;

constexpr const char* kFirstLine = "Compose your FILE_ID.DIZ text here.";

TEST(ArchiveDisplayName, SplitsAsDosSplitsAPath) {
  struct Case {
    const char* path;
    const char* shown;
  };
  // The dot is shown even without an extension, so "NAME" gives "NAME." and an empty path gives
  // ".". A dot in a directory name does not count. The name is cut to 8 characters and the
  // extension to 3: LONGERNAME.ZIPX gives LONGERNA.ZIP.
  for (const Case& c : std::vector<Case>{{"C:\\FILES\\TEST.ZIP", "TEST.ZIP"},
                                         {"C:\\FILES\\NAME", "NAME."},
                                         {"C:TEST.ZIP", "TEST.ZIP"},
                                         {"C:\\OLD.DIR\\FILE", "FILE."},
                                         {"C:\\X\\LONGERNAME.ZIPX", "LONGERNA.ZIP"},
                                         {"C:\\X\\A.B.C", "A.B.C"},
                                         {"C:\\X\\", "."},
                                         {"", "."}})
    EXPECT_EQ(ArchiveDisplayName(c.path), c.shown) << c.path;
}

class DescriptionEditorTest : public ::testing::Test {
 protected:
  // The colour flag is a parameter so that the monochrome fixture can reuse the whole setup; it
  // must be known when the test program is built.
  explicit DescriptionEditorTest(bool colour = true) : t(25, colour) {
    t.p().DescriptionLines[0] = kFirstLine;
    t.p().ChosenArchive = "C:\\FILES\\TEST.ZIP";
    // Switched on so that a test can see whether the editor hides it.
    t.console.SetPointerVisible(true);
  }
  // EditDescription returns on F10 or when ArchiveQuit is set. With neither, it uses up the
  // scripted keys and then asks for one more, at which the console throws. The screen and the
  // lines stay as they were at that moment. A script with F10 in it would return and fail here.
  void RunUntilWaiting() { EXPECT_THROW(EditDescription(t.p()), console::ScriptExhausted); }
  const Cell& shown(int col, int row) const { return t.console.shown().at(col, row); }
  // Counts lines from 1, as the screen does, over an array that counts from 0.
  std::string Line(int i) { return t.p().DescriptionLines[static_cast<std::size_t>(i - 1)].str(); }

  TestProgram t;
};

TEST_F(DescriptionEditorTest, ArchiveQuitShowsNothingAndReturnsAtOnce) {
  t.p().ArchiveQuit = true;
  auto before = t.console.video().cells();
  EditDescription(t.p());  // no keys scripted: it must not wait
  EXPECT_EQ(t.console.video().cells(), before);
  EXPECT_EQ(Line(1), kFirstLine);
  // The pointer was visible before the call, so this shows that the early return comes before it
  // is hidden.
  EXPECT_TRUE(t.console.pointer_visible());
}

TEST_F(DescriptionEditorTest, FirstStartShowsTheScreenWhileEditing) {
  RunUntilWaiting();
  EXPECT_FALSE(t.console.pointer_visible());
  // Opposite corners of the screen, both outside the region compared below, show that the
  // background reaches the edges.
  EXPECT_EQ(shown(1, 1), (Cell{178, 15}));
  EXPECT_EQ(shown(80, 25), (Cell{178, 15}));
  // The header and footer boxes, single frames in 1E with their lines in 1F
  // (the footer's in 1E); the editor box in 12 round the text area, which
  // while editing has a double frame in 4F, its text and scroll bar in 1F.
  EXPECT_EQ(ScreenText(t.console.shown(), {15, 2, 68, 23}),
            Rows({"▓▓▓▓▓┌───────────────────────────────────────┐▓▓▓▓▓▓▓▓",
                  "▓▓▓▓▓│  Enter the FILE_ID.DIZ Text for File  │▓▓▓▓▓▓▓▓",
                  "▓▓▓▓▓│                TEST.ZIP               │▓▓▓▓▓▓▓▓",
                  "▓▓▓▓▓└───────────────────────────────────────┘▓▓▓▓▓▓▓▓",
                  "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
                  "┌────────────────────────────────────────────────────┐",
                  "│  ╔══════════════════════════════════════════════╗  │",
                  "│  ║Compose your FILE_ID.DIZ text here.          ↑║  │",
                  "│  ║                                             ◘║  │",
                  "│  ║                                             ░║  │",
                  "│  ║                                             ░║  │",
                  "│  ║                                             ░║  │",
                  "│  ║                                             ░║  │",
                  "│  ║                                             ░║  │",
                  "│  ║                                             ░║  │",
                  "│  ║                                             ↓║  │",
                  "│  ╚══════════════════════════════════════════════╝  │",
                  "└────────────────────────────────────────────────────┘",
                  "▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
                  "▓▓▓▓▓▓▓▓▓▓▓┌───────────────────────────┐▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
                  "▓▓▓▓▓▓▓▓▓▓▓│    Press F10 to Process   │▓▓▓▓▓▓▓▓▓▓▓▓▓▓",
                  "▓▓▓▓▓▓▓▓▓▓▓└───────────────────────────┘▓▓▓▓▓▓▓▓▓▓▓▓▓▓"}));
  // . 0F background, y 1E, W 1F, g 12, r 4F.
  const AttributeLegend colours{{0x0F, '.'}, {0x1E, 'y'}, {0x1F, 'W'}, {0x12, 'g'}, {0x4F, 'r'}};
  // The name is bright on its own columns only. TEST.ZIP has 8 characters and starts at (80 - 8)
  // div 2 + 1 = 37, so the bright run covers columns 37 to 44 and the blanks beside it keep the
  // box's colour.
  EXPECT_EQ(AttributeLetters(t.console.shown(), {15, 2, 68, 23}, colours),
            Rows({".....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy........",
                  ".....yyyWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWyyy........",
                  ".....yyyyyyyyyyyyyyyyyWWWWWWWWyyyyyyyyyyyyyyyy........",
                  ".....yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy........",
                  "......................................................",
                  "gggggggggggggggggggggggggggggggggggggggggggggggggggggg",
                  "gggrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrggg",
                  "gggrWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWrggg",
                  "gggrWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWrggg",
                  "gggrWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWrggg",
                  "gggrWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWrggg",
                  "gggrWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWrggg",
                  "gggrWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWrggg",
                  "gggrWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWrggg",
                  "gggrWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWrggg",
                  "gggrWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWrggg",
                  "gggrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrggg",
                  "gggggggggggggggggggggggggggggggggggggggggggggggggggggg",
                  "......................................................",
                  "...........ggggggggggggggggggggggggggggg..............",
                  "...........gggggyyyyyyyyyyyyyyyyyyyygggg..............",
                  "...........ggggggggggggggggggggggggggggg.............."}));
  EXPECT_EQ(t.console.shown_cursor(), (CursorState{19, 9, CursorShape::Underline}));
}

TEST_F(DescriptionEditorTest, NameWithoutExtensionShowsTheDot) {
  t.p().ChosenArchive = "C:\\FILES\\NAME";
  RunUntilWaiting();
  EXPECT_EQ(t.console.ShownText(37, 43, 4), " NAME. ");  // from (80 - 5) div 2 + 1 = 38
}

TEST_F(DescriptionEditorTest, F10AtOnceLeavesTheLinesAndShowsTheAfterLook) {
  t.console.PushKey(keys::kF10);
  EditDescription(t.p());
  EXPECT_EQ(Line(1), kFirstLine);
  for (int i = 2; i <= 10; ++i) EXPECT_EQ(Line(i), "") << i;
  const auto& vm = t.console.video();
  // After editing: a single frame in 4E, the text and scroll bar in 30.
  EXPECT_EQ(
      ScreenText(vm, {18, 8, 65, 18}),
      Rows({"┌──────────────────────────────────────────────┐", "│Compose your FILE_ID.DIZ text here.          ↑│",
            "│                                             ◘│", "│                                             ░│",
            "│                                             ░│", "│                                             ░│",
            "│                                             ░│", "│                                             ░│",
            "│                                             ░│", "│                                             ↓│",
            "└──────────────────────────────────────────────┘"}));
  // y 4E frame, c 30 text.
  const AttributeLegend after{{0x4E, 'y'}, {0x30, 'c'}};
  EXPECT_EQ(
      AttributeLetters(vm, {18, 8, 65, 18}, after),
      Rows({"yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy", "yccccccccccccccccccccccccccccccccccccccccccccccy",
            "yccccccccccccccccccccccccccccccccccccccccccccccy", "yccccccccccccccccccccccccccccccccccccccccccccccy",
            "yccccccccccccccccccccccccccccccccccccccccccccccy", "yccccccccccccccccccccccccccccccccccccccccccccccy",
            "yccccccccccccccccccccccccccccccccccccccccccccccy", "yccccccccccccccccccccccccccccccccccccccccccccccy",
            "yccccccccccccccccccccccccccccccccccccccccccccccy", "yccccccccccccccccccccccccccccccccccccccccccccccy",
            "yyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyy"}));
  // The cursor is left at the start of row 20, the row below the editor box, which ends on row 19.
  EXPECT_EQ(t.console.cursor().col, 1);
  EXPECT_EQ(t.console.cursor().row, 20);
  EXPECT_EQ(t.p().toolkit.heap.used(), 0u);  // the area is released
}

TEST_F(DescriptionEditorTest, EscRebuildsTheScreenKeepsTheEditsAndStartsAgainOnLine1Column1) {
  // End goes behind the last character and Ins switches to inserting. Each Esc starts a new pass,
  // which keeps the text but not the cursor's place or the insert mode.
  t.console.PushKeys({keys::kEnd, keys::kIns});
  t.console.Type(" Ok");  // inserted at the end of line 1
  t.console.PushKey(keys::kEsc);
  t.console.Type("B");  // overtype, line 1 column 1
  t.console.PushKeys({keys::kDown, keys::kDown});
  t.console.Type("more");
  t.console.PushKey(keys::kEsc);
  // Lands on the B typed in the pass before, which itself replaced the C of "Compose". That gives
  // "Xompose" below; had inserting still been on, the letters would have been pushed along.
  t.console.Type("X");
  RunUntilWaiting();
  // The third pass: the frame in the editing look again, the cursor after "X".
  EXPECT_EQ(shown(18, 8), (Cell{201, 79}));
  EXPECT_EQ(t.console.ShownText(19, 63, 9), "Xompose your FILE_ID.DIZ text here. Ok       ");
  EXPECT_EQ(t.console.ShownText(19, 22, 11), "more");
  EXPECT_EQ(t.console.shown_cursor(), (CursorState{20, 9, CursorShape::Underline}));
  EXPECT_FALSE(t.console.pointer_visible());
}

TEST_F(DescriptionEditorTest, OnlyF10ReturnsAndTheLinesHoldWhatWasTyped) {
  t.p().DescriptionLines[0] = "";
  // The trailing blank matters: it is what later separates the two words when the lines are
  // joined.
  t.console.Type("Tools ");
  t.console.PushKey(keys::kEsc);
  t.console.PushKeys({keys::kDown, keys::kDown});
  t.console.Type("for DOS");
  t.console.PushKey(keys::kEsc);                  // reopening keeps the empty line 2 between
  t.console.PushKeys({keys::kDown, keys::kDel});  // removes it, back to the end of line 1
  t.console.PushKey(keys::kEsc);                  // reopening joins the two
  t.console.PushKey(keys::kF10);
  EditDescription(t.p());
  // All the keys were taken, so none of the three Escs made the editor return.
  EXPECT_EQ(t.console.pending(), 0u);
  EXPECT_EQ(Line(1), "Tools for DOS");
  // The text of the second line has moved up into the first and not been copied.
  EXPECT_EQ(Line(2), "");
}

// Enter three letters into "iiiiiX" above a full line of 45: the screen and
// the lines show no blank the user did not type, at the start or the end of
// any line.
TEST_F(DescriptionEditorTest, EnterBeforeAFullWordPutsTheRestDirectlyInFrontOfIt) {
  t.p().DescriptionLines[0] = "iiiiiX";
  t.p().DescriptionLines[1] = std::string(45, 'y');
  t.p().DescriptionLines[2] = "ZQQ";
  t.console.PushKeys({keys::kRight, keys::kRight, keys::kRight, keys::kEnter});
  RunUntilWaiting();
  // "iiX" and 45 y make 48 characters, 3 more than a line holds. So 42 y stay with "iiX", and the
  // other 3 go directly in front of "ZQQ". These are the nine rows of text that can be seen.
  const std::vector<std::string> want = {"iii", "", "iiX" + std::string(42, 'y'), "yyyZQQ", "", "", "", "", ""};
  for (int row = 9; row <= 17; ++row) {
    std::string text = want[static_cast<std::size_t>(row - 9)];
    // Padded to the full 45 columns, so leftover characters behind a short line are caught as
    // well.
    EXPECT_EQ(t.console.ShownText(19, 63, row), text + std::string(45 - text.size(), ' ')) << row;
    for (int col = 19; col <= 63; ++col) EXPECT_EQ(shown(col, row).attr, 31) << col << "," << row;
  }
  EXPECT_EQ(t.console.shown_cursor(), (CursorState{19, 11, CursorShape::Underline}));
  t.console.PushKey(keys::kF10);
  // The lines outlive the pass that the exception ended, so this call goes on from the text as it
  // was left.
  EditDescription(t.p());
  // A fresh pass opens with the reflow, which keeps the lines as they are.
  EXPECT_EQ(Line(1), "iii");
  EXPECT_EQ(Line(2), "");
  EXPECT_EQ(Line(3), "iiX" + std::string(42, 'y'));
  EXPECT_EQ(Line(4), "yyyZQQ");
  EXPECT_EQ(Line(5), "");
}

class MonochromeDescriptionEditorTest : public DescriptionEditorTest {
 protected:
  // The base constructor builds the test program, so the flag has to be passed here and cannot be
  // changed in a test.
  MonochromeDescriptionEditorTest() : DescriptionEditorTest(false) {}
};

TEST_F(MonochromeDescriptionEditorTest, UsesTheMonochromeAttributes) {
  RunUntilWaiting();
  // The frame is double while editing, as in colour, but frame, text and scroll bar all share
  // attribute 15.
  EXPECT_EQ(shown(18, 8), (Cell{201, 15}));
  EXPECT_EQ(shown(19, 9), (Cell{'C', 15}));
  // Character 8 is the scroll bar's marker, just below the arrow on row 9.
  EXPECT_EQ(shown(64, 10), (Cell{8, 15}));

  t.console.PushKey(keys::kF10);
  EditDescription(t.p());
  const auto& vm = t.console.video();
  // After F10 the frame is single and everything has dropped to attribute 7. Without colours, the
  // corner character and the brightness are what tell the two states apart.
  EXPECT_EQ(vm.at(18, 8), (Cell{218, 7}));
  EXPECT_EQ(vm.at(19, 9), (Cell{'C', 7}));
  // The down arrow at the foot of the scroll bar, on the last row of the text.
  EXPECT_EQ(vm.at(64, 17), (Cell{25, 7}));
}

}  // namespace
}  // namespace quelt::describe
