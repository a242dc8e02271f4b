// The key click: off until the instructions have been shown, then one click
// after every key the program reads, on every screen.
#include <gtest/gtest.h>

#include <vector>

#include "app/main_loop.h"
#include "platform/console/key_codes.h"
#include "support/test_program.h"

namespace quelt::app {
namespace {

using console::PlayedTone;
using console::SoundKind;
using console::Tone;
using testing::TestProgram;

std::vector<PlayedTone> Clicks(const TestProgram& t) {
  std::vector<PlayedTone> clicks;
  for (const PlayedTone& pt : t.console.tones())
    if (pt.kind == SoundKind::Click) clicks.push_back(pt);
  return clicks;
}

TEST(KeyClick, IsSilentBeforeTheInstructionsWereShown) {
  TestProgram t;
  t.console.PushKeys({keys::kDown, keys::kDown, keys::kUp, keys::kEnd});
  EXPECT_THROW(RunMainLoop(t.p()), console::ScriptExhausted);
  EXPECT_TRUE(t.console.tones().empty());
}

TEST(KeyClick, AfterTheInstructionsEveryKeyInTheMainMenuClicksOnce) {
  TestProgram t;
  // 'i' is read before the click is on; ESC closes the instructions; the
  // rest are menu keys.
  const std::vector<int> after = {keys::kEsc, keys::kDown, keys::kDown, keys::kUp, keys::kHome, 'x'};
  t.console.PushKey('i');
  for (int k : after) t.console.PushKey(k);
  EXPECT_THROW(RunMainLoop(t.p()), console::ScriptExhausted);
  std::vector<PlayedTone> clicks = Clicks(t);
  ASSERT_EQ(clicks.size(), after.size());
  for (const PlayedTone& pt : clicks) EXPECT_EQ(pt.tone, (Tone{50, 5}));
  EXPECT_EQ(clicks.size(), t.console.tones().size()) << "no other sound";
}

TEST(KeyClick, StaysOnAfterTheInstructionsAreShownAgainAndForMouseEvents) {
  TestProgram t;
  t.console.PushKeys({'i', keys::kEsc, 'i', keys::kF10});
  t.console.Click(1, 1);  // press and release outside the menu: two events
  EXPECT_THROW(RunMainLoop(t.p()), console::ScriptExhausted);
  EXPECT_EQ(Clicks(t).size(), 5u);
}

// The later screens over a drive whose root holds a configuration and one
// archive, so that the chooser lists TEST.ZIP first and Enter takes it to the
// editor; the archiver is where the configuration says.
class KeyClickOnStartScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    t.dos->environment.SetHostPathVariable(std::nullopt);
    t.drive.Write("QUELT.CFG", "C:\\UTIL\r\nC:\\PKZIP\r\nN\r\nN\r\n");
    t.drive.Write("TEST.ZIP", "PK");
    t.drive.Write("pkzip/PKZIP.EXE", "");
  }
  // Runs the menu over 'i' and then `after`; every key of `after` must click
  // once, whatever else the screens sound.
  void ExpectOneClickPerKey(const std::vector<int>& after) {
    t.console.PushKey('i');
    for (int k : after) t.console.PushKey(k);
    EXPECT_THROW(RunMainLoop(t.p()), console::ScriptExhausted);
    int clicks = 0;
    for (const PlayedTone& pt : t.console.tones()) clicks += pt.tone == Tone{50, 5};
    EXPECT_EQ(clicks, static_cast<int>(after.size()));
  }
  TestProgram t;
};

TEST_F(KeyClickOnStartScreens, InTheConfigurationForm) {
  ExpectOneClickPerKey({keys::kEsc, 'c', keys::kTab, 'x', keys::kBackspace, keys::kShiftTab});
  EXPECT_NE(t.console.ShownText(15, 65, 3).find("Configuration Screen"), std::string::npos) << "the form was waiting";
}

TEST_F(KeyClickOnStartScreens, InTheArchiveChooser) {
  ExpectOneClickPerKey({keys::kEsc, 's', keys::kDown, keys::kUp, keys::kPgDn});
  EXPECT_NE(t.console.ShownText(20, 60, 9).find("C:\\*.ZIP"), std::string::npos) << "the chooser was waiting";
}

TEST_F(KeyClickOnStartScreens, InTheDescriptionEditor) {
  ExpectOneClickPerKey({keys::kEsc, 's', keys::kEnter, 'a', 'b', keys::kLeft, keys::kIns});
  EXPECT_EQ(t.p().ChosenArchive, "C:\\TEST.ZIP");
  EXPECT_EQ(t.console.ShownText(36, 45, 4), " TEST.ZIP ") << "the editor was waiting";
}

}  // namespace
}  // namespace quelt::app
