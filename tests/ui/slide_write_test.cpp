// SlideWrite on the headless console: what each step shows and how it sounds.
#include "ui/slide_write.h"

#include <gtest/gtest.h>

#include "platform/console/headless_console.h"
#include "toolkit/screen_writer.h"

namespace quelt::ui {
namespace {

// Notes row 3, columns 10 to 16, at every pause: the picture of each step.
class StepRecordingConsole : public console::HeadlessConsole {
 public:
  void Wait(int ms) override {
    steps.push_back(Text(10, 16, 3));
    HeadlessConsole::Wait(ms);
  }
  std::vector<std::string> steps;
};

TEST(SlideWrite, TextGrowsOutOfItsStartColumnWithAClickAndAPausePerStep) {
  StepRecordingConsole c;
  toolkit::Fill(c.video(), 178, 7);
  SlideWrite(c, 10, 3, 15, "ABCD");
  EXPECT_EQ(c.steps, (std::vector<std::string>{"D\xB2\xB2\xB2\xB2\xB2\xB2", "CD\xB2\xB2\xB2\xB2\xB2",
                                               "BCD\xB2\xB2\xB2\xB2", "ABCD\xB2\xB2\xB2"}));
  for (int col = 10; col <= 13; ++col) EXPECT_EQ(c.video().at(col, 3).attr, 15) << col;
  EXPECT_EQ(c.video().at(9, 3), (console::Cell{178, 7}));
  EXPECT_EQ(c.video().at(14, 3), (console::Cell{178, 7}));

  // One 500 Hz click of 20 ms, then 30 ms of quiet, per step: 50 ms apart.
  ASSERT_EQ(c.tones().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(c.tones()[i].tone, (console::Tone{500, 20}));
    EXPECT_EQ(c.tones()[i].kind, console::SoundKind::Click);
    EXPECT_EQ(c.tones()[i].at_ms, 50 * i);
  }
  EXPECT_EQ(c.waits(), (std::vector<int>{30, 30, 30, 30}));
  EXPECT_EQ(c.NowMs(), 200u);
}

TEST(SlideWrite, EmptyTextWritesNothingAndMakesNoSound) {
  StepRecordingConsole c;
  toolkit::Fill(c.video(), 178, 7);
  auto before = c.video().cells();
  SlideWrite(c, 10, 3, 15, "");
  EXPECT_EQ(c.video().cells(), before);
  EXPECT_TRUE(c.tones().empty());
  EXPECT_TRUE(c.waits().empty());
}

}  // namespace
}  // namespace quelt::ui
