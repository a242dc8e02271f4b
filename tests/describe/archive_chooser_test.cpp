// The archive chooser on the headless console over a temporary drive C:.
#include "describe/archive_chooser.h"

#include <gtest/gtest.h>

#include "platform/console/key_codes.h"
#include "support/test_program.h"

namespace quelt::describe {
namespace {

using console::Cell;
using testing::TestProgram;

constexpr const char* kHeader1 = "Choose The ZIP File in Which To Insert Your";
constexpr const char* kHeader2 = "FILE_ID.DIZ Description File";

class ArchiveChooserTest : public ::testing::Test {
 protected:
  // Runs the chooser over the scripted keys until it waits for more; the
  // screen is then in console.shown().
  void RunUntilWaiting() { EXPECT_THROW(ChooseArchive(t.p()), console::ScriptExhausted); }
  const Cell& shown(int col, int row) const { return t.console.shown().at(col, row); }
  std::string ShownEntry(int row) const { return t.console.ShownText(16, 30, row); }

  TestProgram t;
};

// The background and the two boxes, as they stand before the list opens and
// again after it is removed.
void ExpectBackgroundAndBoxes(const console::VideoMemory& vm) {
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      bool header = col >= 17 && col <= 63 && row >= 3 && row <= 6;
      bool footer = col >= 26 && col <= 54 && row >= 22 && row <= 24;
      if (!header && !footer) ASSERT_EQ(vm.at(col, row), (Cell{178, 15})) << col << "," << row;
    }
  EXPECT_EQ(vm.at(17, 3), (Cell{201, 2}));
  EXPECT_EQ(vm.at(40, 3), (Cell{205, 2}));
  EXPECT_EQ(vm.at(63, 3), (Cell{187, 2}));
  EXPECT_EQ(vm.at(17, 4), (Cell{186, 2}));
  EXPECT_EQ(vm.at(17, 6), (Cell{200, 2}));
  EXPECT_EQ(vm.at(63, 6), (Cell{188, 2}));
  EXPECT_EQ(vm.at(18, 4), (Cell{' ', 2}));
  EXPECT_EQ(vm.at(62, 5), (Cell{' ', 2}));
  std::string line1 = kHeader1, line2 = kHeader2;
  for (std::size_t i = 0; i < line1.size(); ++i)
    EXPECT_EQ(vm.at(19 + static_cast<int>(i), 4), (Cell{static_cast<std::uint8_t>(line1[i]), 15})) << i;
  for (std::size_t i = 0; i < line2.size(); ++i)
    EXPECT_EQ(vm.at(26 + static_cast<int>(i), 5), (Cell{static_cast<std::uint8_t>(line2[i]), 15})) << i;
  EXPECT_EQ(vm.at(19 + static_cast<int>(line1.size()), 4), (Cell{' ', 2}));
  EXPECT_EQ(vm.at(26, 22), (Cell{201, 10}));
  EXPECT_EQ(vm.at(54, 24), (Cell{188, 10}));
  EXPECT_EQ(vm.at(26, 23), (Cell{186, 10}));
  EXPECT_EQ(vm.at(31, 23), (Cell{' ', 10}));
  std::string footer = "Press ESC to Quit";
  for (std::size_t i = 0; i < footer.size(); ++i)
    EXPECT_EQ(vm.at(32 + static_cast<int>(i), 23), (Cell{static_cast<std::uint8_t>(footer[i]), 15})) << i;
  EXPECT_EQ(vm.at(49, 23), (Cell{' ', 10}));
}

TEST_F(ArchiveChooserTest, AfterTheChooserTheBackgroundAndBothBoxesShowWithoutTheList) {
  t.console.PushKey(keys::kEsc);
  ChooseArchive(t.p());
  ExpectBackgroundAndBoxes(t.console.video());
  // The half-block cursor in the corner where clearing put it.
  EXPECT_EQ(t.console.cursor(), (console::CursorState{1, 1, console::CursorShape::HalfBlock}));
  EXPECT_EQ(t.p().toolkit.heap.used(), 0u);
  EXPECT_FALSE(t.console.pointer_visible());
}

TEST_F(ArchiveChooserTest, HeaderLinesSlideInWithAClickPerCharacterBeforeTheListOpens) {
  t.console.PushKey(keys::kEsc);
  ChooseArchive(t.p());
  std::size_t steps = std::string(kHeader1).size() + std::string(kHeader2).size();
  ASSERT_EQ(t.console.tones().size(), steps);
  for (const auto& tone : t.console.tones()) EXPECT_EQ(tone.tone, (console::Tone{500, 20}));
  EXPECT_EQ(t.console.waits(), std::vector<int>(steps, 30));
}

TEST_F(ArchiveChooserTest, EscAndF10LeaveWithArchiveQuitSet) {
  for (int key : {keys::kEsc, keys::kF10}) {
    t.p().ArchiveQuit = false;
    t.p().ChosenArchive = "C:\\OLD.ZIP";
    t.console.PushKey(key);
    ChooseArchive(t.p());
    EXPECT_TRUE(t.p().ArchiveQuit) << key;
  }
}

TEST_F(ArchiveChooserTest, WhileTheListRunsItsWindowStandsOverTheScreenAndTheCursorIsHidden) {
  RunUntilWaiting();
  EXPECT_EQ(shown(15, 9), (Cell{214, 14}));
  EXPECT_EQ(shown(65, 19), (Cell{189, 14}));
  EXPECT_EQ(shown(18, 9), (Cell{254, 4}));
  EXPECT_EQ(shown(62, 9), (Cell{24, 4}));
  EXPECT_EQ(shown(66, 10), (Cell{178, 7}));
  EXPECT_EQ(shown(17, 20), (Cell{178, 7}));
  EXPECT_EQ(shown(16, 20), (Cell{178, 15}));
  EXPECT_EQ(t.console.shown_cursor().shape, console::CursorShape::Hidden);
  // The boxes stay visible around it.
  EXPECT_EQ(t.console.ShownText(32, 48, 23), "Press ESC to Quit");
}

}  // namespace
}  // namespace quelt::describe
