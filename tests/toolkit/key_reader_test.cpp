// The key reader's double-click timing and key click.
#include "toolkit/key_reader.h"

#include <gtest/gtest.h>

#include "platform/console/headless_console.h"

namespace quelt::toolkit {
namespace {

using console::Event;

TEST(KeyReader, TwoPressesWithinTheWaitAreADoubleClick) {
  console::HeadlessConsole c;
  KeyReader r(c);
  r.SetDoubleClickMs(350);
  // The pause of 200 ms is shorter than the wait of 350, so one Read takes in both presses and the
  // release between them.
  c.Push(Event::Press(5, 5)).Push(Event::Release(5, 5)).PushPause(200).Push(Event::Press(5, 5));
  Input in = r.Read();
  EXPECT_EQ(in.code, keys::kLeftDoubleClick);
  EXPECT_EQ(in.col, 5);
}

TEST(KeyReader, APressAloneAfterTheWaitIsASingleClickAndTheNextEventStays) {
  console::HeadlessConsole c;
  KeyReader r(c);
  r.SetDoubleClickMs(350);
  // The pause of 400 ms outlasts the wait of 350. The release is used up during the wait: the
  // second Read gives the press at column 6, not a release.
  c.Push(Event::Press(5, 5)).Push(Event::Release(5, 5)).PushPause(400).Push(Event::Press(6, 6));
  EXPECT_EQ(r.Read().code, keys::kLeftClick);
  // A press can't be told from the first half of a double click until the wait has run out, so a
  // lone click is answered late.
  EXPECT_GE(c.NowMs(), 350u);
  Input second = r.Read();
  EXPECT_EQ(second.code, keys::kLeftClick);
  EXPECT_EQ(second.col, 6);
}

TEST(KeyReader, AKeyDuringTheWaitEndsItAndIsReadNext) {
  console::HeadlessConsole c;
  KeyReader r(c);
  r.SetDoubleClickMs(350);
  c.Push(Event::Press(5, 5)).PushKey(keys::kEnter);
  EXPECT_EQ(r.Read().code, keys::kLeftClick);
  EXPECT_EQ(r.Read().code, keys::kEnter);
}

TEST(KeyReader, WithoutAWaitPressReleaseAndDragComeAsTheyAre) {
  console::HeadlessConsole c;
  KeyReader r(c);
  // No wait is set on this reader, so the release reaches the caller as an event of its own
  // instead of being absorbed.
  c.Push(Event::Press(1, 2))
      .Push(Event::Move(1, 3))
      .Push(Event::Release(1, 3))
      .Push(Event::Press(1, 1, Event::Button::Right));
  EXPECT_EQ(r.Read().code, keys::kLeftClick);
  EXPECT_EQ(r.Read().code, keys::kLeftDrag);
  EXPECT_EQ(r.Read().code, keys::kLeftRelease);
  EXPECT_EQ(r.Read().code, keys::kRightClick);
}

TEST(KeyReader, TheClickSoundsAfterEveryEventOnceSwitchedOn) {
  console::HeadlessConsole c;
  KeyReader r(c);
  c.PushKeys({'a', 'b'});
  r.Read();
  EXPECT_TRUE(c.tones().empty());
  r.SetClick(true);
  r.Read();
  // Two reads but one tone: the first read came before the switch and stays silent.
  ASSERT_EQ(c.tones().size(), 1u);
  EXPECT_EQ(c.tones()[0].tone, (console::Tone{50, 5}));
  EXPECT_EQ(c.tones()[0].kind, console::SoundKind::Click);
}

}  // namespace
}  // namespace quelt::toolkit
