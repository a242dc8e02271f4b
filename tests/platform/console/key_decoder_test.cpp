// The key decoder: what each terminal type sends in, DOS codes out.
#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console/key_codes.h"
#include "platform/console/key_table.h"

namespace quelt::console {
namespace {

// Feeds bytes in one read and collects every event, the lone-ESC wait
// run out at the end.
std::vector<Event> DecodeAll(KeyDecoder& d, const std::string& bytes) {
  d.Feed(bytes, 1000);
  std::vector<Event> out;
  while (auto e = d.Next(1000)) out.push_back(*e);
  while (auto e = d.Next(1000 + KeyDecoder::kEscWaitMs)) out.push_back(*e);
  return out;
}

std::vector<Event> Keys(std::initializer_list<int> codes) {
  std::vector<Event> v;
  for (int c : codes) v.push_back(Event::KeyCode(c));
  return v;
}

struct KeyCase {
  const char* term;
  const char* name;
  std::string bytes;
  int code;
  friend std::ostream& operator<<(std::ostream& os, const KeyCase& k) { return os << k.term << " " << k.name; }
};

// What each terminal sends for the keys the screens read. Cursor keys come
// in both cursor-key modes, since the console leaves the mode as it finds it.
std::vector<KeyCase> KeyCases() {
  std::vector<KeyCase> cases;
  const std::vector<std::pair<std::string, int>> common = {
      {"\r", keys::kEnter},      {"\t", keys::kTab},          {"\x7f", keys::kBackspace}, {"\b", keys::kBackspace},
      {"\x1b" "d", keys::kAltD}, {"\x1b" "D", keys::kAltD},   {"a", 'a'},                 {"\x1b[Z", keys::kShiftTab},
      {"\x1b[2~", keys::kIns},   {"\x1b[3~", keys::kDel},     {"\x1b[5~", keys::kPgUp},   {"\x1b[6~", keys::kPgDn},
      {"\x1b[A", keys::kUp},     {"\x1b[B", keys::kDown},     {"\x1b[D", keys::kLeft},    {"\x1b[C", keys::kRight},
      {"\x1b[21~", keys::kF10},  {"\x1b" "x", 301},           {"\x1b" "1", 376},
  };
  const std::vector<std::pair<std::string, int>> xterm_like = {
      {"\x1bOP", keys::kF1},          {"\x1b[15~", keys::kF5},        {"\x1bOA", keys::kUp},
      {"\x1bOB", keys::kDown},        {"\x1bOD", keys::kLeft},        {"\x1bOC", keys::kRight},
      {"\x1b[5;5~", keys::kCtrlPgUp}, {"\x1b[6;5~", keys::kCtrlPgDn}, {"\x1b[15;5~", keys::kCtrlF5},
      {"\x1b[15;3~", keys::kAltF5},   {"\x1b[1;5A", 397},             {"\x1b[1;2P", 340},
  };
  for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color", "linux"}) {
    const std::string t = term;
    for (const auto& [b, c] : common) cases.push_back({term, "common", b, c});
    if (t != "linux")
      for (const auto& [b, c] : xterm_like) cases.push_back({term, "xterm-like", b, c});
    if (t == "xterm-256color") {
      cases.push_back({term, "Home", "\x1b[H", keys::kHome});
      cases.push_back({term, "Home", "\x1bOH", keys::kHome});
      cases.push_back({term, "End", "\x1b[F", keys::kEnd});
      cases.push_back({term, "End", "\x1bOF", keys::kEnd});
    } else {
      cases.push_back({term, "Home", "\x1b[1~", keys::kHome});
      cases.push_back({term, "End", "\x1b[4~", keys::kEnd});
    }
    if (t == "linux") {
      cases.push_back({term, "F1", "\x1b[[A", keys::kF1});
      cases.push_back({term, "F5", "\x1b[[E", keys::kF5});
      cases.push_back({term, "Shift-TAB", "\x1b\t", keys::kShiftTab});
    }
  }
  return cases;
}

class KeyDecoderPerTerminal : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoderPerTerminal, SequenceGivesItsDosCode) {
  const KeyCase& k = GetParam();
  KeyTable table = KeyTableOf(k.term);
  ASSERT_FALSE(table.empty()) << "no terminfo entry for " << k.term;
  KeyDecoder d(table);
  EXPECT_EQ(DecodeAll(d, k.bytes), Keys({k.code})) << k.term << " " << k.name;
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoderPerTerminal, ::testing::ValuesIn(KeyCases()));

// Every key the terminfo entry names decodes to its code through the table,
// whatever the generic parser makes of it.
TEST(KeyDecoderTerminfo, EveryKeyOfEachEntryDecodes) {
  for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color", "linux"}) {
    KeyTable table = KeyTableOf(term);
    ASSERT_GT(table.size(), 12u) << term;
    for (const KeySequence& k : table) {
      KeyDecoder d(table);
      EXPECT_EQ(DecodeAll(d, k.bytes), Keys({k.code})) << term << " sends " << k.bytes.substr(1);
    }
  }
}

TEST(KeyDecoderTerminfo, ModifiedKeysAreMappedByTheirNames) {
  KeyTable table = KeyTableOf("tmux-256color");
  auto code_of = [&](const std::string& bytes) {
    for (const KeySequence& k : table)
      if (k.bytes == bytes) return k.code;
    return 0;
  };
  EXPECT_EQ(code_of("\x1b[6;5~"), keys::kCtrlPgDn);  // kNXT5
  EXPECT_EQ(code_of("\x1b[5;5~"), keys::kCtrlPgUp);  // kPRV5
  EXPECT_EQ(code_of("\x1b[15~"), keys::kF5);         // kf5
}

TEST(KeyDecoderEsc, LoneEscWaitsThenIsEsc) {
  KeyDecoder d;
  d.Feed("\x1b", 0);
  EXPECT_EQ(d.Next(0), std::nullopt);
  EXPECT_EQ(d.MsUntilGiveUp(0), KeyDecoder::kEscWaitMs);
  EXPECT_EQ(d.Next(KeyDecoder::kEscWaitMs - 1), std::nullopt);
  EXPECT_EQ(d.Next(KeyDecoder::kEscWaitMs), Event::KeyCode(keys::kEsc));
  EXPECT_TRUE(d.idle());
}

struct TimedCase {
  const char* name;
  std::vector<std::pair<std::string, std::uint64_t>> feeds;  // bytes and when they come
  std::vector<Event> expected;
  friend std::ostream& operator<<(std::ostream& os, const TimedCase& c) { return os << c.name; }
};

class KeyDecoderTiming : public ::testing::TestWithParam<TimedCase> {};

TEST_P(KeyDecoderTiming, EventsFollowTheTimeline) {
  KeyDecoder d;
  std::vector<Event> got;
  std::uint64_t now = 0;
  for (const auto& [bytes, at] : GetParam().feeds) {
    for (; now < at; ++now)
      while (auto e = d.Next(now)) got.push_back(*e);
    d.Feed(bytes, at);
  }
  for (std::uint64_t end = now + 200; now <= end; ++now)
    while (auto e = d.Next(now)) got.push_back(*e);
  EXPECT_EQ(got, GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyDecoderTiming,
    ::testing::Values(
        TimedCase{"ESC then d soon is Alt-D", {{"\x1b", 0}, {"d", 10}}, Keys({keys::kAltD})},
        TimedCase{"ESC then d late is ESC and d", {{"\x1b", 0}, {"d", 100}}, Keys({keys::kEsc, 'd'})},
        TimedCase{"sequence split over reads", {{"\x1b[1", 0}, {"5;5~", 5}}, Keys({keys::kCtrlF5})},
        TimedCase{"cut sequence gives ESC and its bytes", {{"\x1b[", 0}}, Keys({keys::kEsc, '['})},
        TimedCase{"two ESC keys", {{"\x1b\x1b", 0}}, Keys({keys::kEsc, keys::kEsc})},
        TimedCase{"keys in one read", {{"\x1b[A\x1b[Bq", 0}}, Keys({keys::kUp, keys::kDown, 'q'})},
        TimedCase{"unknown sequence is dropped", {{"\x1b[99~x", 0}}, Keys({'x'})},
        TimedCase{"UTF-8 split over reads", {{"\xc3", 0}, {"\xa9", 3}}, Keys({130})}));

struct TypedCase {
  std::string utf8;
  std::vector<Event> expected;
};

class KeyDecoderTyped : public ::testing::TestWithParam<TypedCase> {};

TEST_P(KeyDecoderTyped, TypedCharactersBecomeCp437) {
  KeyDecoder d;
  EXPECT_EQ(DecodeAll(d, GetParam().utf8), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyDecoderTyped,
                         ::testing::Values(TypedCase{"\xc3\xa9", Keys({130})},          // é
                                           TypedCase{"\xe2\x96\x91", Keys({176})},      // ░
                                           TypedCase{"\xe2\x98\xba", Keys({1})},        // ☺
                                           TypedCase{"\xc2\xa0", Keys({255})},          // no-break space
                                           TypedCase{"\xe2\x82\xac" "a", Keys({'a'})},  // € is not in CP437
                                           TypedCase{"\xf0\x9f\x98\x80" "b", Keys({'b'})},
                                           TypedCase{"\xff" "c", Keys({'c'})},          // not UTF-8
                                           TypedCase{"Gr\xc3\xbc\xc3\x9f", Keys({'G', 'r', 129, 225})}));

TEST(KeyDecoderMouse, SgrReportsBecomeMouseEvents) {
  KeyDecoder d;
  EXPECT_EQ(DecodeAll(d, "\x1b[<0;10;5M\x1b[<32;11;6M\x1b[<0;12;7m\x1b[<64;1;1M\x1b[<2;3;4M"),
            (std::vector<Event>{Event::Press(10, 5), Event::Move(11, 6), Event::Release(12, 7),
                                Event::Press(3, 4, Event::Button::Right)}));
}

TEST(KeyDecoderMouse, OldReportsReleaseTheHeldButton) {
  KeyDecoder d;
  // ESC [ M, then 32 + button, 32 + column, 32 + row.
  EXPECT_EQ(DecodeAll(d, "\x1b[M\x20\x2a\x25\x1b[M\x40\x2b\x25\x1b[M\x23\x2b\x25"),
            (std::vector<Event>{Event::Press(10, 5), Event::Move(11, 5), Event::Release(11, 5)}));
}

}  // namespace
}  // namespace quelt::console
