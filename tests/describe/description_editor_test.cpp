// The description editor on the headless console, cell by cell, and the
// archive's display name.
#include "describe/description_editor.h"

#include <gtest/gtest.h>

#include "describe/archive_display_name.h"
#include "platform/console/key_codes.h"
#include "support/test_program.h"
#include "toolkit/screen_writer.h"

namespace quelt::describe {
namespace {

using console::Cell;
using console::CursorShape;
using console::CursorState;
using testing::TestProgram;

constexpr const char* kFirstLine = "Compose your FILE_ID.DIZ text here.";

TEST(ArchiveDisplayName, SplitsAsDosSplitsAPath) {
  struct Case {
    const char* path;
    const char* shown;
  };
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
  explicit DescriptionEditorTest(bool colour = true) : t(25, colour) {
    t.p().DescriptionLines[0] = kFirstLine;
    t.p().ChosenArchive = "C:\\FILES\\TEST.ZIP";
    t.console.SetPointerVisible(true);
  }
  void RunUntilWaiting() { EXPECT_THROW(EditDescription(t.p()), console::ScriptExhausted); }
  const Cell& shown(int col, int row) const { return t.console.shown().at(col, row); }
  std::string Line(int i) { return t.p().DescriptionLines[static_cast<std::size_t>(i - 1)].str(); }

  TestProgram t;
};

TEST_F(DescriptionEditorTest, ArchiveQuitShowsNothingAndReturnsAtOnce) {
  t.p().ArchiveQuit = true;
  auto before = t.console.video().cells();
  EditDescription(t.p());  // no keys scripted: it must not wait
  EXPECT_EQ(t.console.video().cells(), before);
  EXPECT_EQ(Line(1), kFirstLine);
  EXPECT_TRUE(t.console.pointer_visible());
}

TEST_F(DescriptionEditorTest, FirstStartShowsTheScreenWhileEditing) {
  RunUntilWaiting();
  EXPECT_FALSE(t.console.pointer_visible());
  EXPECT_EQ(shown(1, 1), (Cell{178, 15}));
  EXPECT_EQ(shown(80, 25), (Cell{178, 15}));
  // Header: single frame in 30, the two lines in 31.
  EXPECT_EQ(shown(20, 2), (Cell{218, 30}));
  EXPECT_EQ(shown(60, 5), (Cell{217, 30}));
  EXPECT_EQ(shown(21, 3), (Cell{' ', 30}));
  EXPECT_EQ(t.console.ShownText(23, 57, 3), "Enter the FILE_ID.DIZ Text for File");
  EXPECT_EQ(shown(23, 3).attr, 31);
  EXPECT_EQ(shown(22, 3).attr, 30);
  EXPECT_EQ(t.console.ShownText(36, 45, 4), " TEST.ZIP ");
  EXPECT_EQ(shown(37, 4), (Cell{'T', 31}));
  // Footer.
  EXPECT_EQ(shown(26, 21), (Cell{218, 18}));
  EXPECT_EQ(shown(54, 23), (Cell{217, 18}));
  EXPECT_EQ(t.console.ShownText(31, 50, 22), "Press F10 to Process");
  EXPECT_EQ(shown(31, 22).attr, 30);
  // Editor box around the text area.
  EXPECT_EQ(shown(15, 7), (Cell{218, 18}));
  EXPECT_EQ(shown(68, 19), (Cell{217, 18}));
  EXPECT_EQ(shown(16, 12), (Cell{' ', 18}));
  EXPECT_EQ(shown(17, 12), (Cell{' ', 18}));
  // The text area while editing: double frame in 79, text in 31.
  EXPECT_EQ(shown(18, 8), (Cell{201, 79}));
  EXPECT_EQ(shown(65, 18), (Cell{188, 79}));
  EXPECT_EQ(t.console.ShownText(19, 63, 9), std::string(kFirstLine) + std::string(10, ' '));
  EXPECT_EQ(shown(19, 9), (Cell{'C', 31}));
  for (int row = 10; row <= 17; ++row) EXPECT_EQ(t.console.ShownText(19, 63, row), std::string(45, ' ')) << row;
  EXPECT_EQ(shown(64, 9), (Cell{24, 31}));
  EXPECT_EQ(shown(64, 10), (Cell{8, 31}));
  EXPECT_EQ(shown(64, 16), (Cell{176, 31}));
  EXPECT_EQ(shown(64, 17), (Cell{25, 31}));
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
  EXPECT_EQ(vm.at(18, 8), (Cell{218, 78}));
  EXPECT_EQ(vm.at(65, 18), (Cell{217, 78}));
  EXPECT_EQ(vm.at(40, 18), (Cell{196, 78}));
  EXPECT_EQ(vm.at(19, 9), (Cell{'C', 48}));
  EXPECT_EQ(vm.at(63, 17), (Cell{' ', 48}));
  EXPECT_EQ(vm.at(64, 10), (Cell{8, 48}));
  EXPECT_EQ(t.console.cursor().col, 1);
  EXPECT_EQ(t.console.cursor().row, 20);
  EXPECT_EQ(t.p().toolkit.heap.used(), 0u);  // the area is released
}

TEST_F(DescriptionEditorTest, EscRebuildsTheScreenKeepsTheEditsAndStartsAgainOnLine1Column1) {
  t.console.PushKeys({keys::kEnd, keys::kIns});
  t.console.Type(" Ok");  // inserted at the end of line 1
  t.console.PushKey(keys::kEsc);
  t.console.Type("B");  // overtype, line 1 column 1
  t.console.PushKeys({keys::kDown, keys::kDown});
  t.console.Type("more");
  t.console.PushKey(keys::kEsc);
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
  t.console.Type("Tools ");
  t.console.PushKey(keys::kEsc);
  t.console.PushKeys({keys::kDown, keys::kDown});
  t.console.Type("for DOS");
  t.console.PushKey(keys::kEsc);  // reopening keeps the empty line 2 between
  t.console.PushKeys({keys::kDown, keys::kDel});  // removes it, back to the end of line 1
  t.console.PushKey(keys::kEsc);  // reopening joins the two
  t.console.PushKey(keys::kF10);
  EditDescription(t.p());
  EXPECT_EQ(t.console.pending(), 0u);
  EXPECT_EQ(Line(1), "Tools for DOS");
  EXPECT_EQ(Line(2), "");
}

// Enter three letters into "iiiiiX" above a full line of 45: the screen and
// the lines show no blank the user did not type, at the start or the end of
// any line.
TEST_F(DescriptionEditorTest, EnterBeforeAFullWordShowsNoBlankThatWasNotTyped) {
  t.p().DescriptionLines[0] = "iiiiiX";
  t.p().DescriptionLines[1] = std::string(45, 'y');
  t.p().DescriptionLines[2] = "ZQQ";
  t.console.PushKeys({keys::kRight, keys::kRight, keys::kRight, keys::kEnter});
  RunUntilWaiting();
  const std::vector<std::string> want = {"iii", "", "iiX", std::string(45, 'y'), "ZQQ", "", "", "", ""};
  for (int row = 9; row <= 17; ++row) {
    std::string text = want[static_cast<std::size_t>(row - 9)];
    EXPECT_EQ(t.console.ShownText(19, 63, row), text + std::string(45 - text.size(), ' ')) << row;
    for (int col = 19; col <= 63; ++col) EXPECT_EQ(shown(col, row).attr, 31) << col << "," << row;
  }
  EXPECT_EQ(t.console.shown_cursor(), (CursorState{19, 11, CursorShape::Underline}));
  t.console.PushKey(keys::kF10);
  EditDescription(t.p());
  // A fresh pass opens with the reflow, which keeps the lines as they are.
  EXPECT_EQ(Line(1), "iii");
  EXPECT_EQ(Line(2), "");
  EXPECT_EQ(Line(3), "iiX");
  EXPECT_EQ(Line(4), std::string(45, 'y'));
  EXPECT_EQ(Line(5), "ZQQ");
}

class MonochromeDescriptionEditorTest : public DescriptionEditorTest {
 protected:
  MonochromeDescriptionEditorTest() : DescriptionEditorTest(false) {}
};

TEST_F(MonochromeDescriptionEditorTest, UsesTheMonochromeAttributes) {
  RunUntilWaiting();
  EXPECT_EQ(shown(18, 8), (Cell{201, 15}));
  EXPECT_EQ(shown(19, 9), (Cell{'C', 15}));
  EXPECT_EQ(shown(64, 10), (Cell{8, 15}));

  t.console.PushKey(keys::kF10);
  EditDescription(t.p());
  const auto& vm = t.console.video();
  EXPECT_EQ(vm.at(18, 8), (Cell{218, 7}));
  EXPECT_EQ(vm.at(19, 9), (Cell{'C', 7}));
  EXPECT_EQ(vm.at(64, 17), (Cell{25, 7}));
}

}  // namespace
}  // namespace quelt::describe
