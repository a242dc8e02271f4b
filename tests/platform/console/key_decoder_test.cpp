// The key decoder: what each terminal type sends in, DOS codes out.
#include "platform/console/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "platform/console/key_codes.h"
#include "platform/console/key_table.h"

namespace quelt::console {
namespace {

// Cases at the edge of the escape delay are written from this constant, a millisecond below or
// above it, so they stay at the edge whatever its value is.
constexpr int kDelay = KeyDecoder::kDefaultEscapeDelayMs;

// Appends to what `out` already holds, so a test can drain after each feed and compare the whole
// run at the end. Next gives nothing both when no bytes are left and when a partial sequence
// waits, so the loop can end with bytes still held in the decoder.
void Drain(KeyDecoder& d, std::vector<Event>& out) {
  while (auto e = d.Next()) out.push_back(*e);
}

// Feeds bytes in one read and collects every event, the escape delay run
// out at the end with nothing more to read.
std::vector<Event> DecodeAll(KeyDecoder& d, const std::string& bytes) {
  // The start time is arbitrary. What counts is the distance to the GiveUpIfQuiet call below:
  // exactly the escape delay, the first moment at which a lone ESC is given up.
  d.Feed(bytes, 1000);
  std::vector<Event> out;
  // Finished events are taken out before the quiet is reported, so that the second drain adds just
  // what giving up an unfinished tail brings out.
  Drain(d, out);
  d.GiveUpIfQuiet(1000 + kDelay);
  Drain(d, out);
  return out;
}

// Characters and special keys share one range of numbers: a character is its CP437 code, and an
// extended key lies above 255. That is why the lists below can mix 'a', 130 and keys::kUp.
std::vector<Event> Keys(std::initializer_list<int> codes) {
  std::vector<Event> v;
  for (int c : codes) v.push_back(Event::KeyCode(c));
  return v;
}

// The keys of typed ASCII text, after the events given.
std::vector<Event> Then(std::vector<Event> before, std::string_view text) {
  // The cast keeps a byte above 127 from becoming a negative code where char is signed.
  for (char ch : text) before.push_back(Event::KeyCode(static_cast<unsigned char>(ch)));
  return before;
}

// Takes events instead of text, so that calls can be nested when keys, typed letters and keys
// again follow each other. `before` is a copy, and the caller's list stays as it was.
std::vector<Event> Then(std::vector<Event> before, const std::vector<Event>& after) {
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

struct KeyCase {
  const char* term;
  const char* name;
  // A std::string and not a C string, because the ANSI.SYS sequences begin with NUL, which would
  // end a C string before its first character.
  std::string bytes;
  int code;
  friend std::ostream& operator<<(std::ostream& os, const KeyCase& k) { return os << k.term << " " << k.name; }
};

// What each terminal sends for the keys the screens read. Cursor keys come
// in both cursor-key modes, since the console leaves the mode as it finds it.
std::vector<KeyCase> KeyCases() {
  std::vector<KeyCase> cases;
  // Tried with each of the four terminals in the loop below. The literals are split after \x1b
  // because a hex escape takes in every hex digit that follows: written together, ESC and d would
  // be read as one escape, 0x1BD. The bare numbers are 256 plus the PC scan code: Alt-X is 256 +
  // 45 = 301, Alt-1 is 256 + 120 = 376.
  const std::vector<std::pair<std::string, int>> common = {
      {"\r", keys::kEnter},
      {"\t", keys::kTab},
      {"\x7f", keys::kBackspace},
      {"\b", keys::kBackspace},
      {"\x1b"
       "d",
       keys::kAltD},
      {"\x1b"
       "D",
       keys::kAltD},
      {"a", 'a'},
      {"\x1b[Z", keys::kShiftTab},
      {"\x1b[2~", keys::kIns},
      {"\x1b[3~", keys::kDel},
      {"\x1b[5~", keys::kPgUp},
      {"\x1b[6~", keys::kPgDn},
      {"\x1b[A", keys::kUp},
      {"\x1b[B", keys::kDown},
      {"\x1b[D", keys::kLeft},
      {"\x1b[C", keys::kRight},
      {"\x1b[21~", keys::kF10},
      {"\x1b"
       "x",
       301},
      {"\x1b"
       "1",
       376},
  };
  // ESC O and a letter is what cursor keys send in application mode; the same keys with ESC [ are
  // in the common list. The number after the semicolon is the modifier: 2 is Shift, 3 Alt and 5
  // Ctrl, so ESC [ 15;3~ is Alt-F5.
  const std::vector<std::pair<std::string, int>> xterm_like = {
      {"\x1bOP", keys::kF1},
      {"\x1b[15~", keys::kF5},
      {"\x1bOA", keys::kUp},
      {"\x1bOB", keys::kDown},
      {"\x1bOD", keys::kLeft},
      {"\x1bOC", keys::kRight},
      {"\x1b[5;5~", keys::kCtrlPgUp},
      {"\x1b[6;5~", keys::kCtrlPgDn},
      {"\x1b[15;5~", keys::kCtrlF5},
      {"\x1b[15;3~", keys::kAltF5},
      {"\x1b[1;5A", 397},
      {"\x1b[1;2P", 340},
  };
  for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color", "linux"}) {
    const std::string t = term;
    for (const auto& [b, c] : common) cases.push_back({term, "common", b, c});
    // The linux console gets its own F1 and F5 further down.
    if (t != "linux")
      for (const auto& [b, c] : xterm_like) cases.push_back({term, "xterm-like", b, c});
    // Under xterm Home and End change with the cursor-key mode as the arrows do, so both forms are
    // tried. The other three terminals send them as numbered keys, ESC [ 1~ and ESC [ 4~.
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
      // The second [ belongs to the introducer here. A parser that took it for the final byte of a
      // sequence would end there and leave the A to be typed.
      cases.push_back({term, "F1", "\x1b[[A", keys::kF1});
      cases.push_back({term, "F5", "\x1b[[E", keys::kF5});
      // The common list has ESC [ Z for the same key, so both forms have to give Shift-TAB on this
      // terminal.
      cases.push_back({term, "Shift-TAB", "\x1b\t", keys::kShiftTab});
    }
  }
  // ANSI.SYS sends extended keys as NUL and the scan code; cons25 sends DEL
  // for Del and ^H for Backspace.
  for (const auto& [bytes, code] : std::vector<std::pair<std::string, int>>{{std::string("\0K", 2), keys::kLeft},
                                                                            {std::string("\0M", 2), keys::kRight},
                                                                            {std::string("\0H", 2), keys::kUp},
                                                                            {std::string("\0D", 2), keys::kF10},
                                                                            {std::string("\0;", 2), keys::kF1},
                                                                            {std::string("\0S", 2), keys::kDel},
                                                                            {"\b", keys::kBackspace},
                                                                            {"a", 'a'}})
    cases.push_back({"ansi.sys", "NUL and scan code", bytes, code});
  // The same byte is Backspace in the common list. Nothing in the byte tells the two keys apart,
  // so the answer has to come from the terminal's own table.
  cases.push_back({"cons25", "Del", "\x7f", keys::kDel});
  cases.push_back({"cons25", "Backspace", "\b", keys::kBackspace});
  return cases;
}

class KeyDecoderPerTerminal : public ::testing::TestWithParam<KeyCase> {};

// Compares the whole list of events, so bytes of a sequence that leak out as typed letters fail
// the case just as a wrong code does.
TEST_P(KeyDecoderPerTerminal, SequenceGivesItsDosCode) {
  const KeyCase& k = GetParam();
  KeyTable table = KeyTableOf(k.term);
  // Without this check a missing entry could go unnoticed, since the decoder's own parser knows
  // many of the sequences even with an empty table.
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
    // With an empty table the loop below would check nothing and the test would pass.
    ASSERT_GT(table.size(), 12u) << term;
    for (const KeySequence& k : table) {
      // A fresh decoder for each key, so that bytes left over from one failure can't spoil the
      // keys after it.
      KeyDecoder d(table);
      // The message leaves out the first byte, which is ESC in an escape sequence, so that the
      // terminal showing a failure doesn't act on the rest.
      EXPECT_EQ(DecodeAll(d, k.bytes), Keys({k.code})) << term << " sends " << k.bytes.substr(1);
    }
  }
}

TEST(KeyDecoderTerminfo, ModifiedKeysAreMappedByTheirNames) {
  KeyTable table = KeyTableOf("tmux-256color");
  // Searches the table itself instead of decoding. The generic parser understands sequences of
  // this form too and could hide a name the table failed to map. A sequence the table lacks gives
  // 0, which matches none of the keys expected below.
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
  // The byte has come but may be the start of a sequence, so no event is given and a deadline is
  // reported instead.
  EXPECT_EQ(d.Next(), std::nullopt);
  EXPECT_EQ(d.MsUntilGiveUp(0), kDelay);
  // The limit is inclusive: one millisecond before it the ESC still waits with 1 ms to go, and at
  // exactly kDelay it becomes a key.
  d.GiveUpIfQuiet(kDelay - 1);
  EXPECT_EQ(d.Next(), std::nullopt);
  EXPECT_EQ(d.MsUntilGiveUp(kDelay - 1), 1);
  d.GiveUpIfQuiet(kDelay);
  EXPECT_EQ(d.Next(), Event::KeyCode(keys::kEsc));
  EXPECT_TRUE(d.idle());
  // With nothing pending there is no deadline, which is told apart from a deadline of 0 ms.
  EXPECT_EQ(d.MsUntilGiveUp(kDelay), std::nullopt);
}

// The delay counts from the last byte that came, not from the first byte
// of the sequence.
TEST(KeyDecoderEsc, TheDelayCountsFromTheLastByte) {
  // The last byte comes at kDelay - 10, which puts the deadline at 2 * kDelay - 10. At kDelay + 5
  // there are therefore kDelay - 15 ms left, although the ESC itself is older than the delay. The
  // final feed comes one millisecond before the deadline and completes ESC [ 15;5~, Ctrl-F5.
  KeyDecoder d;
  d.Feed("\x1b[", 0);
  d.Feed("1", kDelay - 10);
  d.GiveUpIfQuiet(kDelay + 5);
  EXPECT_EQ(d.Next(), std::nullopt);
  EXPECT_EQ(d.MsUntilGiveUp(kDelay + 5), kDelay - 15);
  d.Feed("5;5~", 2 * kDelay - 11);
  EXPECT_EQ(d.Next(), Event::KeyCode(keys::kCtrlF5));
}

// A partial sequence is never given up by time alone: while the screen is
// busy the rest may wait unread in the terminal, however long that takes.
TEST(KeyDecoderEsc, WithoutGiveUpAPartialSequenceWaitsForever) {
  KeyDecoder d;
  // One read with a finished key and the start of another: the first comes out at once and isn't
  // held back by the second.
  d.Feed("\x1b[A\x1b[", 0);
  EXPECT_EQ(d.Next(), Event::KeyCode(keys::kUp));
  EXPECT_EQ(d.Next(), std::nullopt);
  // A minute later, with no GiveUpIfQuiet call in between. Feed gets the time too, but must not
  // take the gap as a reason to give up the bytes it already holds.
  d.Feed("B", 60000);
  EXPECT_EQ(d.Next(), Event::KeyCode(keys::kDown));
  EXPECT_TRUE(d.idle());
}

TEST(KeyDecoderEsc, TheDelayIsTheOneGiven) {
  // An empty key table and a delay of 7 ms; the checks stand at 6 and 7 to show that the limit is
  // inclusive for a given delay as well.
  KeyDecoder d({}, 7);
  EXPECT_EQ(d.escape_delay_ms(), 7);
  d.Feed("\x1b", 0);
  d.GiveUpIfQuiet(6);
  EXPECT_EQ(d.Next(), std::nullopt);
  d.GiveUpIfQuiet(7);
  EXPECT_EQ(d.Next(), Event::KeyCode(keys::kEsc));
}

TEST(KeyDecoderEsc, DiscardForgetsWhatWasNotYetRead) {
  KeyDecoder d;
  d.Feed("ab\x1b[", 0);
  EXPECT_EQ(d.Next(), Event::KeyCode('a'));
  // Two things have to go: the b that was ready but not fetched, and the open ESC [. If the latter
  // survived, the B fed next would complete it and come out as Down.
  d.Discard();
  EXPECT_TRUE(d.idle());
  d.Feed("B", 1);
  EXPECT_EQ(d.Next(), Event::KeyCode('B'));
}

struct DelayCase {
  // Null stands for a variable that is not set.
  const char* env;
  int ms;
};

TEST(EscapeDelay, ComesFromTheEnvironmentWhenItIsAPlainNumber) {
  // The whole value has to be digits: a sign, a leading blank or a unit after the number gives the
  // default. The largest value taken is 10000. Anything above it, even a number too large for an
  // int, gives the default and is not cut down to the limit.
  for (const DelayCase& c : {DelayCase{nullptr, kDelay}, DelayCase{"", kDelay}, DelayCase{"0", 0}, DelayCase{"25", 25},
                             DelayCase{"250", 250}, DelayCase{"10000", 10000}, DelayCase{"10001", kDelay},
                             DelayCase{"99999999999999", kDelay}, DelayCase{"-5", kDelay}, DelayCase{" 5", kDelay},
                             DelayCase{"5ms", kDelay}, DelayCase{"abc", kDelay}})
    EXPECT_EQ(EscapeDelayMs(c.env), c.ms) << (c.env ? c.env : "(unset)");
}

struct TimedCase {
  const char* name;
  // The times count from the start of the case, not from the feed before. They may not go
  // backwards, as the test's clock only moves forward.
  std::vector<std::pair<std::string, std::uint64_t>> feeds;  // bytes and when they come
  std::vector<Event> expected;
  friend std::ostream& operator<<(std::ostream& os, const TimedCase& c) { return os << c.name; }
};

class KeyDecoderTiming : public ::testing::TestWithParam<TimedCase> {};

TEST_P(KeyDecoderTiming, EventsFollowTheTimeline) {
  // Nothing is readable between the feeds: the decoder is told so each
  // millisecond.
  KeyDecoder d;
  std::vector<Event> got;
  std::uint64_t now = 0;
  for (const auto& [bytes, at] : GetParam().feeds) {
    // Reports quiet for each millisecond up to the one before the feed. With an ESC at 0 and a
    // byte due at kDelay + 1, the last report is at kDelay and the ESC is given up; with the byte
    // due at kDelay - 1 the reports end at kDelay - 2 and the ESC still waits.
    for (; now < at; ++now) {
      d.GiveUpIfQuiet(now);
      Drain(d, got);
    }
    d.Feed(bytes, at);
    Drain(d, got);
  }
  // Runs on past the longest wait the decoder has, that for an open report or paste, so that
  // whatever the last feed left unfinished has been given up or forgotten before the comparison.
  for (std::uint64_t end = now + KeyDecoder::kOpenReportWaitMs + kDelay; now <= end; ++now) {
    d.GiveUpIfQuiet(now);
    Drain(d, got);
  }
  EXPECT_EQ(got, GetParam().expected) << GetParam().name;
}

// What goes quiet unfinished ends in one of three ways. A cut sequence or string is taken as
// typed, ESC first and then its characters. An open mouse report is forgotten without a key. A
// paste ends and keeps the text it brought. The first kind waits for the escape delay, the other
// two for kOpenReportWaitMs, so their cases have pauses well beyond the escape delay.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyDecoderTiming,
    ::testing::Values(
        TimedCase{"ESC then d soon is Alt-D", {{"\x1b", 0}, {"d", 10}}, Keys({keys::kAltD})},
        TimedCase{"ESC then d late is ESC and d", {{"\x1b", 0}, {"d", kDelay + 1}}, Keys({keys::kEsc, 'd'})},
        TimedCase{"ESC then d just within the delay is Alt-D", {{"\x1b", 0}, {"d", kDelay - 1}}, Keys({keys::kAltD})},
        TimedCase{"sequence split over reads", {{"\x1b[1", 0}, {"5;5~", 5}}, Keys({keys::kCtrlF5})},
        TimedCase{"sequence in three reads, each just within the delay",
                  {{"\x1b", 0}, {"[1", kDelay - 1}, {"5;5~", 2 * kDelay - 2}},
                  Keys({keys::kCtrlF5})},
        TimedCase{
            "ESC given up, then a sequence", {{"\x1b", 0}, {"\x1b[B", kDelay + 1}}, Keys({keys::kEsc, keys::kDown})},
        TimedCase{"cut sequence gives ESC and its bytes", {{"\x1b[", 0}}, Keys({keys::kEsc, '['})},
        TimedCase{"two ESC keys", {{"\x1b\x1b", 0}}, Keys({keys::kEsc, keys::kEsc})},
        TimedCase{"keys in one read", {{"\x1b[A\x1b[Bq", 0}}, Keys({keys::kUp, keys::kDown, 'q'})},
        TimedCase{"unknown sequence is dropped", {{"\x1b[99~x", 0}}, Keys({'x'})},
        TimedCase{"a cursor report is dropped, a modified F3 is a key",
                  {{"\x1b[5;3Rx\x1b[1;3R", 0}},
                  Keys({'x', DosKeyCode(NamedKey::F3, 3)})},
        TimedCase{"UTF-8 split over reads", {{"\xc3", 0}, {"\xa9", 3}}, Keys({130})},
        TimedCase{"an unended string that goes quiet was typed",
                  {{"\x1b]11;rgb:0/0/0", 0}, {"x", kDelay + 1}},
                  Then(Keys({keys::kEsc}), "]11;rgb:0/0/0x")},
        // ESC then P (as Alt+Shift+P arrives, or typed quickly) and letters
        // typed with pauses: a terminal sends its strings in one burst.
        TimedCase{"a string that has had no byte for the escape delay is over: ESC, then the letters",
                  {{"\x1bP", 0}, {"a", 30}, {"b", 60}, {"c", 90}, {"d", 120}},
                  Then(Keys({keys::kEsc}), "Pabcd")},
        TimedCase{"a string that has had no byte for the escape delay is over: ESC, then ], then the letters",
                  {{"\x1b]", 0}, {"a", 80}, {"b", 160}, {"c", 240}},
                  Then(Keys({keys::kEsc}), "]abc")},
        TimedCase{"a string that has had no byte for the escape delay is over: the letters after a lone introducer",
                  {{"\x1b_", 0}, {"a", 150}, {"b", 300}},
                  Then(Keys({keys::kEsc}), "_ab")},
        // A mouse report cut by the link: a TCP retransmit takes 200 ms and
        // more, and nobody types ESC [ < by hand.
        TimedCase{"a byte that continues an open mouse report after the escape delay is part of it",
                  {{"\x1b[<0;30", 0}, {";12M", 250}},
                  {Event::Press(30, 12)}},
        TimedCase{"a mouse report in three pieces a second apart is one report",
                  {{"\x1b[<", 0}, {"0;30;1", 1000}, {"2M", 2000}},
                  {Event::Press(30, 12)}},
        TimedCase{"a byte that cannot continue an open mouse report ends it and is a key",
                  {{"\x1b[<0;30", 0}, {"ur", 250}},
                  Keys({'u', 'r'})},
        TimedCase{"a mouse report never finished is forgotten, not typed",
                  {{"\x1b[<0;30;1", 0}, {"x", KeyDecoder::kOpenReportWaitMs + 1}},
                  Keys({'x'})},
        TimedCase{"a paste split by the link stays a paste",
                  {{"\x1b[200~a\x1b", 0}, {"b\x1b[20", 400}, {"1~\x1b[A", 800}},
                  Keys({'a', 'b', keys::kUp})},
        TimedCase{"a paste whose end never comes ends once the input has been quiet long",
                  {{"\x1b[200~ab", 0}, {"\x1b[A", KeyDecoder::kOpenReportWaitMs + 1}},
                  Keys({'a', 'b', keys::kUp})},
        TimedCase{"a terminal's string in one burst among typed letters is dropped",
                  {{"a", 0}, {"\x1bP1$r0m\x1b\\", 40}, {"b", 80}},
                  Keys({'a', 'b'})},
        TimedCase{"a reply split over reads", {{"\x1b]11;rgb:", 0}, {"0/0/0\x1b", 5}, {"\\x", 9}}, Keys({'x'})}));

struct TypedCase {
  std::string utf8;
  std::vector<Event> expected;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const TypedCase& c, std::ostream* os) { *os << "typed \"" << c.utf8 << "\""; }
};

class KeyDecoderTyped : public ::testing::TestWithParam<TypedCase> {};

TEST_P(KeyDecoderTyped, TypedCharactersBecomeCp437) {
  // No key table is given: typed characters have to decode without one.
  KeyDecoder d;
  EXPECT_EQ(DecodeAll(d, GetParam().utf8), GetParam().expected);
}

// Expected codes above 127 are positions in CP437: é is 130, ß is 225. A character with no
// position there is dropped whole and nothing is put in its place. The letter after each such case
// shows that decoding goes on at the very next character, also after a byte that can't begin one.
INSTANTIATE_TEST_SUITE_P(Cases, KeyDecoderTyped,
                         ::testing::Values(TypedCase{"\xc3\xa9", Keys({130})},      // é
                                           TypedCase{"\xe2\x96\x91", Keys({176})},  // ░
                                           TypedCase{"\xe2\x8c\x82", Keys({127})},  // ⌂
                                           TypedCase{"\xc2\xa0", Keys({255})},      // no-break space
                                           TypedCase{"\xe2\x82\xac"
                                                     "a",
                                                     Keys({'a'})},  // € is not in CP437
                                           TypedCase{"\xf0\x9f\x98\x80"
                                                     "b",
                                                     Keys({'b'})},
                                           TypedCase{"\xff"
                                                     "c",
                                                     Keys({'c'})},  // not UTF-8
                                           TypedCase{"Gr\xc3\xbc\xc3\x9f", Keys({'G', 'r', 129, 225})}));

// Characters whose CP437 codes are the control keys' codes (♪ is 13, ◘ 8,
// ← 27) are not keys when typed or pasted, and forms of UTF-8 that RFC 3629
// excludes decode to nothing: each case ends with an 'a' that must come
// through alone.
struct NoKeyCase {
  const char* what;
  std::string bytes;
};

TEST(KeyDecoderTyped, ControlGlyphsAndExcludedFormsAreNoKeys) {
  // An overlong form spells a small code with more bytes than it needs. Adding up the payload bits
  // of E0 80 9B gives 0x1B, which is ESC, so a decoder that didn't check the length would make a
  // key of it. The surrogate is U+D800, and the form beyond the range would be U+110000.
  for (const NoKeyCase& c : {
           NoKeyCase{"smiley, code 1", "\xe2\x98\xba"},
           NoKeyCase{"inverse bullet, code 8 (Backspace)", "\xe2\x97\x98"},
           NoKeyCase{"circle, code 9 (TAB)", "\xe2\x97\x8b"},
           NoKeyCase{"note, code 13 (Enter)", "\xe2\x99\xaa"},
           NoKeyCase{"left arrow, code 27 (ESC)", "\xe2\x86\x90"},
           NoKeyCase{"down triangle, code 31", "\xe2\x96\xbc"},
           NoKeyCase{"overlong ESC in three bytes", "\xe0\x80\x9b"},
           NoKeyCase{"overlong CR in three bytes", "\xe0\x80\x8d"},
           NoKeyCase{"overlong ESC in two bytes", "\xc0\x9b"},
           NoKeyCase{"overlong CR in two bytes", "\xc1\x8d"},
           NoKeyCase{"overlong ESC in four bytes", "\xf0\x80\x80\x9b"},
           NoKeyCase{"overlong e-acute in three bytes", "\xe0\x83\xa9"},
           NoKeyCase{"a surrogate", "\xed\xa0\x80"},
           NoKeyCase{"beyond U+10FFFF", "\xf4\x90\x80\x80"},
           NoKeyCase{"a lead of no code point", "\xf5\x80\x80\x80"},
           NoKeyCase{"U+0800, not in CP437", "\xe0\xa0\x80"},
       }) {
    KeyDecoder d;
    EXPECT_EQ(DecodeAll(d, c.bytes + "a"), Keys({'a'})) << c.what;
    // The same split before its last byte, the rest coming much later.
    KeyDecoder split;
    std::vector<Event> got;
    // The split shows that a character stays open across reads. For E0 80 9B the second read
    // begins with 0x9B, which on its own is an 8-bit CSI. If the decoder had already dropped the
    // first two bytes and forgotten them, it would start a sequence there and swallow the 'a'.
    split.Feed(c.bytes.substr(0, c.bytes.size() - 1), 0);
    Drain(split, got);
    split.Feed(c.bytes.substr(c.bytes.size() - 1) + "a", 60000);
    Drain(split, got);
    EXPECT_EQ(got, Keys({'a'})) << c.what << ", split";
  }
}

// What the terminal sends on its own (colour and setting replies, 8-bit
// controls) is never typed.
struct ReplyCase {
  const char* what;
  std::string bytes;
  std::vector<Event> events;
  // How bytes from 0x80 up are read. Cases that leave it out get UTF-8.
  const char* charset = "utf8";  // or "latin1", "cp437"
};

// One entry for each byte from 0x80 to 0xFF, so 0xE9 is at index 105. An entry of -1 says that the
// byte is no character. For latin1 that covers 0x80 to 0x9F, where the 8-bit controls are. For
// cp437 each byte has its own code, so 0x9B is the character 155 and starts no sequence.
std::array<std::int16_t, 128> HighBytes(const std::string& charset) {
  std::array<std::int16_t, 128> codes{};
  for (int b = 0x80; b < 0x100; ++b) {
    std::int16_t code = -1;
    if (charset == "cp437") code = static_cast<std::int16_t>(b);
    if (charset == "latin1" && b == 0xE9) code = 130;  // é, the one letter the cases type
    codes[static_cast<std::size_t>(b - 0x80)] = code;
  }
  return codes;
}

TEST(KeyDecoderReplies, TerminalRepliesAndEightBitControlsAreNotTyped) {
  // The x after a reply marks where it must end: a decoder that reads on too far swallows it, and
  // one that stops too early types the rest of the reply before it. In the string with UTF-8
  // inside, C4 9C is one letter whose second byte equals the 8-bit ST, and it must not end the
  // string. Cases without an end rely on DecodeAll reporting the quiet.
  for (const ReplyCase& c : {
           ReplyCase{"OSC colour reply ended by ST", "\x1b]11;rgb:0000/0000/0000\x1b\\x", Keys({'x'})},
           ReplyCase{"OSC colour reply ended by BEL", "\x1b]10;rgb:ffff/ffff/ffff\ax", Keys({'x'})},
           ReplyCase{"OSC with UTF-8 inside", "\x1b]0;t\xc4\x9ctle\ax", Keys({'x'})},
           ReplyCase{"DCS setting reply", "\x1bP1$r0m\x1b\\x", Keys({'x'})},
           ReplyCase{"DCS capability reply", "\x1bP1+r436F=323536\x1b\\x", Keys({'x'})},
           ReplyCase{"APC reply", "\x1b_Gi=1;OK\x1b\\x", Keys({'x'})},
           ReplyCase{"a reply, then a key sequence", "\x1b]11;rgb:0/0/0\x1b\\\x1b[A", Keys({keys::kUp})},
           // A terminal's string holds no ESC but its ST's.
           ReplyCase{"a string cut by a new sequence was typed", "\x1b]11;rgb:0/0\x1b[Bx",
                     Then(Then(Keys({keys::kEsc}), "]11;rgb:0/0"), Keys({keys::kDown, 'x'}))},
           ReplyCase{"OSC introducer alone is ESC and ]", "\x1b]", Keys({keys::kEsc, ']'})},
           ReplyCase{"DCS introducer alone is Alt-P (scan code 25)", "\x1bP", Keys({keys::kExtendedBase + 25})},
           ReplyCase{"an unended string, once the input is quiet, was typed", "\x1b]11;rgb:0/0/0",
                     Then(Keys({keys::kEsc}), "]11;rgb:0/0/0")},
           ReplyCase{"8-bit CSI as a UTF-8 character",
                     "\xc2\x9b"
                     "Ax",
                     Keys({keys::kUp, 'x'})},
           ReplyCase{"8-bit CSI as a lone byte in UTF-8",
                     "\x9b"
                     "1;5Dx",
                     Keys({keys::kCtrlLeft, 'x'})},
           ReplyCase{"8-bit CSI of an unknown sequence",
                     "\x9b"
                     "?62;c"
                     "x",
                     Keys({'x'})},
           ReplyCase{"8-bit CSI on a Latin-1 terminal",
                     "\x9b"
                     "A\xe9",
                     Keys({keys::kUp, 130}), "latin1"},
           ReplyCase{"8-bit OSC on a Latin-1 terminal",
                     "\x9d"
                     "0;title\x9cx",
                     Keys({'x'}), "latin1"},
           ReplyCase{"8-bit APC and 8-bit ST on a Latin-1 terminal",
                     "\x9f"
                     "Gi=1;OK\x9cx",
                     Keys({'x'}), "latin1"},
           ReplyCase{"8-bit APC and ESC \\ on a Latin-1 terminal",
                     "\x9f"
                     "Gi=1;OK\x1b\\x",
                     Keys({'x'}), "latin1"},
           ReplyCase{"8-bit APC and ESC \\ in UTF-8",
                     "\xc2\x9f"
                     "Gi=1;OK\x1b\\x",
                     Keys({'x'})},
           ReplyCase{"8-bit APC and 8-bit ST, both in UTF-8",
                     "\xc2\x9f"
                     "Gi=1;OK\xc2\x9cx",
                     Keys({'x'})},
           ReplyCase{"8-bit APC as a lone byte in UTF-8 and ESC \\",
                     "\x9f"
                     "Gi=1;OK\x1b\\x",
                     Keys({'x'})},
           ReplyCase{"8-bit SS3 on a Latin-1 terminal",
                     "\x8f"
                     "Px",
                     Keys({keys::kF1, 'x'}), "latin1"},
           ReplyCase{"0x9B is the cent sign in CP437",
                     "\x9b"
                     "A",
                     Keys({155, 'A'}), "cp437"},
           ReplyCase{"a cursor report is no key", "\x1b[5;3Rx\x1b[25;80R", Keys({'x'})},
           ReplyCase{"a pasted ESC and letter are no Alt key",
                     "\x1b[200~ab\x1b"
                     "cd\x1b[201~",
                     Keys({'a', 'b', 'c', 'd'})},
           ReplyCase{"CR, LF and CR LF in a paste are each one Enter", "\x1b[200~l1\r\nl2\rl3\nl4\x1b[201~",
                     Keys({'l', '1', keys::kEnter, 'l', '2', keys::kEnter, 'l', '3', keys::kEnter, 'l', '4'})},
           ReplyCase{"a pasted key sequence is its characters, a typed one after the paste a key",
                     "\x1b[200~\x1b[A\x1b[201~\x1b[A", Keys({'[', 'A', keys::kUp})},
           ReplyCase{"TAB in a paste is a blank, other controls are dropped",
                     "\x1b[200~a\tb\x01\x7f\x1b"
                     "c\x1b[201~",
                     Keys({'a', ' ', 'b', 'c'})},
           ReplyCase{"UTF-8 in a paste is CP437", "\x1b[200~\xc3\xa9\xe2\x96\x93\x1b[201~", Keys({130, 178})},
           ReplyCase{"an 8-bit control in a paste acts as no key",
                     "\x1b[200~\xc2\x9b"
                     "Ax\x1b[201~",
                     Keys({'x'})},
           ReplyCase{"an overlong sequence is skipped to its end",
                     "\x1b[" + std::string(3 * KeyDecoder::kMaxSequenceBytes, '1') + "mx", Keys({'x'})},
       }) {
    KeyDecoder d(KeyTableOf("xterm-256color"));
    // UTF-8 is how a decoder reads high bytes when it is told nothing, so those cases also test
    // the default.
    if (std::string(c.charset) != "utf8") d.ReadHighBytesAs(HighBytes(c.charset));
    EXPECT_EQ(DecodeAll(d, c.bytes), c.events) << c.what;
  }
}

// A sequence that never ends costs each byte a bounded amount of work and
// memory: two megabytes of parameters, fed as a terminal's reads bring
// them, leave nothing behind but the key after them.
TEST(KeyDecoderReplies, AnEndlessSequenceIsSkippedAsItComes) {
  KeyDecoder d;
  std::vector<Event> got;
  d.Feed("\x1b[", 0);
  // A semicolon separates parameters and can't end a sequence, so the decoder stays inside the
  // same one through all 512 pieces, 512 * 4096 bytes or two megabytes.
  const std::string piece(4096, ';');
  std::size_t most_buffered = 0;
  for (int i = 0; i < 512; ++i) {
    d.Feed(piece, 0);
    Drain(d, got);
    // Measured after draining, so it counts what the decoder keeps and not what it was just
    // handed.
    most_buffered = std::max(most_buffered, d.buffered());
  }
  // The m is the final byte the sequence was waiting for. The Enter after it proves that the
  // skipping stopped exactly there.
  d.Feed("m\r", 0);
  Drain(d, got);
  EXPECT_EQ(got, Keys({keys::kEnter}));
  // The bound is one piece, not the sum of them: a decoder that kept the parameters would hold
  // more than this from the second piece on.
  EXPECT_LE(most_buffered, piece.size());
  EXPECT_TRUE(d.idle());
}

TEST(KeyDecoderMouse, SgrReportsBecomeMouseEvents) {
  KeyDecoder d;
  // The fields are button, column and row; M ends a press or a move and m a release. Adding 32 to
  // the button marks a move, 2 is the right button and 64 the wheel. The wheel report gives no
  // event, so five reports make four events.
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

// The order of the modifiers when several are held: Ctrl wins over Alt, Alt
// over Shift, as each cell below shows by the one code it expects.
struct ModifierCase {
  NamedKey key;
  int modifier;  // xterm's number: 1 + Shift 1 + Alt 2 + Ctrl 4
  int code;
};

TEST(KeyDecoderModifiers, CtrlWinsOverAltAndAltOverShift) {
  // F5 goes through all eight numbers. For example 7 is 1 + 2 + 4, Alt with Ctrl, and gives
  // Ctrl-F5. Shift has no code of its own with PgUp, so number 2 gives the plain key there. The
  // bare numbers are again 256 plus the scan code: 344 is 256 + 88, Shift-F5.
  const std::vector<ModifierCase> cases = {
      {NamedKey::F5, 1, keys::kF5},
      {NamedKey::F5, 2, 344},
      {NamedKey::F5, 3, keys::kAltF5},
      {NamedKey::F5, 4, keys::kAltF5},
      {NamedKey::F5, 5, keys::kCtrlF5},
      {NamedKey::F5, 6, keys::kCtrlF5},
      {NamedKey::F5, 7, keys::kCtrlF5},
      {NamedKey::F5, 8, keys::kCtrlF5},
      {NamedKey::PgDn, 4, 417},
      {NamedKey::PgDn, 7, keys::kCtrlPgDn},
      {NamedKey::PgUp, 8, keys::kCtrlPgUp},
      {NamedKey::PgUp, 2, keys::kPgUp},
      {NamedKey::Up, 4, 408},
      {NamedKey::Up, 6, 397},
      {NamedKey::F10, 4, 369},
      {NamedKey::F10, 6, 359},
      {NamedKey::F12, 4, 396},
      {NamedKey::F12, 7, 394},
  };
  for (const ModifierCase& c : cases)
    EXPECT_EQ(DosKeyCode(c.key, c.modifier), c.code) << "key " << static_cast<int>(c.key) << " modifier " << c.modifier;
  // The same through the bytes a terminal sends, and through a terminal's
  // own names for the keys (kNXT7 is Ctrl+Alt+PgDn).
  KeyDecoder d;
  // This decoder has no table, so its parser reads the modifier number: 1;6A is Ctrl+Shift+Up and
  // gives Ctrl-Up, 397, while 1;4B is Alt+Shift+Down and gives Alt-Down, 416.
  EXPECT_EQ(DecodeAll(d, "\x1b[15;7~\x1b[15;4~\x1b[6;8~\x1b[1;6A\x1b[1;4B"),
            Keys({keys::kCtrlF5, keys::kAltF5, keys::kCtrlPgDn, 397, 416}));
  KeyTable table = KeyTableOf("xterm-256color");
  KeyDecoder named(table);
  // With the table the same order must hold: 5;4~ is Alt+Shift+PgUp and gives Alt-PgUp, 409.
  EXPECT_EQ(DecodeAll(named, "\x1b[6;7~\x1b[5;4~\x1b[5;6~"), Keys({keys::kCtrlPgDn, 409, keys::kCtrlPgUp}));
}

// A byte stream and the events it stands for.
struct StreamCase {
  std::string name;
  std::string term;  // whose key table the decoder has; empty: none
  std::string bytes;
  std::vector<Event> events;
  friend std::ostream& operator<<(std::ostream& os, const StreamCase& c) { return os << c.name; }
};

// Each stream is long enough for the chunking test, which wants more than five events, and is
// complete at its end, so that no event depends on a tail being given up.
std::vector<StreamCase> StreamCases() {
  std::vector<StreamCase> cases;
  for (const char* term : {"xterm-256color", "tmux-256color", "screen-256color", "linux"}) {
    // Bytes and events grow side by side from the terminal's table. The keys follow each other
    // without a pause, so the decoder has to find each end from the bytes alone.
    StreamCase c{std::string("every key of ") + term, term, "", {}};
    for (const KeySequence& k : KeyTableOf(term)) {
      c.bytes += k.bytes;
      c.events.push_back(Event::KeyCode(k.code));
    }
    // Modified keys the entry may lack, read by the decoder's own parser.
    c.bytes +=
        "\x1b[15;5~\x1b[1;3B\x1b[6;5~\x1b[Z\x1b"
        "d";
    // In the order of the five sequences above; 416 is Alt-Down, sent as ESC [ 1;3B.
    for (int code : {keys::kCtrlF5, 416, keys::kCtrlPgDn, keys::kShiftTab, keys::kAltD})
      c.events.push_back(Event::KeyCode(code));
    cases.push_back(std::move(c));
  }
  // Both report forms in one stream. The old form's release at the end names no button, so it has
  // to take that of the press just before it and not the right button used earlier.
  cases.push_back(
      {"mouse reports",
       "xterm-256color",
       "\x1b[<0;10;5M\x1b[<32;11;6M\x1b[<0;12;7m\x1b[<2;3;4M\x1b[<2;3;4m\x1b[M\x20\x2a\x25\x1b[M\x23\x2b\x25",
       {Event::Press(10, 5), Event::Move(11, 6), Event::Release(12, 7), Event::Press(3, 4, Event::Button::Right),
        Event::Release(3, 4, Event::Button::Right), Event::Press(10, 5), Event::Release(11, 5)}});
  // The euro sign has no CP437 code and so no event, and the exclamation mark follows it directly.
  cases.push_back({"UTF-8 text", "", "\xc3\xa9\xe2\x96\x91\xe2\x8c\x82\xc2\xa0Gr\xc3\xbc\xc3\x9f\xe2\x82\xac!",
                   Keys({130, 176, 127, 255, 'G', 'r', 129, 225, '!'})});
  // Strings a terminal sends, ended each way, the last longer than what is
  // kept of one: only the keys between them.
  cases.push_back({"strings of 8-bit controls in UTF-8", "",
                   "\xc2\x9f"
                   "Gi=1;OK\xc2\x9c"
                   "a\xc2\x9d"
                   "0;t\xc4\x9ctle\a"
                   "b\xc2\x90"
                   "1$r0m\x1b\\c\xc2\x9f" +
                       std::string(KeyDecoder::kMaxSequenceBytes * 20, 'x') + "\xc2\x9c" + "def",
                   Keys({'a', 'b', 'c', 'd', 'e', 'f'})});
  // Pasted text: ASCII comes as itself, CR and LF and TAB as their codes.
  StreamCase paste{"pasted text", "xterm-256color", "", {}};
  // This paste comes without the bracket sequences, so to the decoder it is plain typing: CR and
  // LF stay two codes, where a bracketed paste makes one Enter of them. The brackets and tildes
  // also occur in key sequences, but with no ESC before them they are text.
  const std::string ascii = "FILE_ID.DIZ for the upload\r\n\tTabs, (brackets) [and] ~tildes~ OK\r\n";
  for (int i = 0; i < 2; ++i) {
    paste.bytes += ascii + "\xc3\x84\xc3\xb6 \xe2\x96\x93";
    for (char ch : ascii) paste.events.push_back(Event::KeyCode(ch));
    for (int code : {142, 148, 32, 178}) paste.events.push_back(Event::KeyCode(code));
  }
  cases.push_back(std::move(paste));
  StreamCase mixed{"keys, text and mouse mixed", "tmux-256color", "", {}};
  // Three rounds, so that the last kind of input in the row, a plain Enter, is also followed by
  // the ESC of the first.
  for (int i = 0; i < 3; ++i) {
    mixed.bytes += "\x1b[B\x1b[Ax\x1b[<0;1;1M\x1b[<0;1;1m\xc3\xa9\x1bOP\r";
    for (const Event& e :
         {Event::KeyCode(keys::kDown), Event::KeyCode(keys::kUp), Event::KeyCode('x'), Event::Press(1, 1),
          Event::Release(1, 1), Event::KeyCode(130), Event::KeyCode(keys::kF1), Event::KeyCode(13)})
      mixed.events.push_back(e);
  }
  cases.push_back(std::move(mixed));
  // ESC d stands both inside the paste and after it: inside, the ESC is dropped and d is a letter;
  // after the end marker the same bytes are Alt-D again. The cursor report at the end adds no
  // event.
  cases.push_back({"a bracketed paste among keys",
                   "xterm-256color",
                   "a\x1b[200~x\x1b"
                   "d\r\n\xc3\xa9\x1b[A\x1b[201~\x1b"
                   "d\x1b[<0;3;4M\x1b[5;3R",
                   {Event::KeyCode('a'), Event::KeyCode('x'), Event::KeyCode('d'), Event::KeyCode(keys::kEnter),
                    Event::KeyCode(130), Event::KeyCode('['), Event::KeyCode('A'), Event::KeyCode(keys::kAltD),
                    Event::Press(3, 4)}});
  cases.push_back({"replies among keys", "xterm-256color",
                   "\x1b]11;rgb:0000/0000/0000\x1b\\a\x1b[A\x1bP1$r0m\x1b\\b\x1b]10;rgb:1/2/3\ac\x1b[B\r",
                   Keys({'a', keys::kUp, 'b', 'c', keys::kDown, keys::kEnter})});
  return cases;
}

// Feeds the chunks `gap` ms apart. With `quiet`, nothing else was readable
// between them and the decoder is told so at both ends of each gap;
// otherwise the next chunk was waiting all along and it is never told.
std::vector<Event> DecodeChunks(const StreamCase& c, const std::vector<std::string>& chunks, std::uint64_t gap,
                                bool quiet) {
  // An empty terminal name means an empty table, so that stream depends on the decoder's built-in
  // rules alone.
  KeyDecoder d(c.term.empty() ? KeyTable{} : KeyTableOf(c.term));
  std::vector<Event> out;
  std::uint64_t now = 1000;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (i > 0) {
      if (quiet) d.GiveUpIfQuiet(now);
      Drain(d, out);
      now += gap;
      // The last quiet millisecond before the next chunk. With a gap of kDelay this is kDelay - 1
      // after the last byte, the latest moment at which the decoder must still wait. The chunk
      // then arrives at kDelay itself, and feeding it must not give anything up.
      if (quiet) d.GiveUpIfQuiet(now - 1);
      Drain(d, out);
    }
    d.Feed(chunks[i], now);
    Drain(d, out);
  }
  // The closing call is made in busy runs too, as by then there is nothing more to read.
  d.GiveUpIfQuiet(now + kDelay);
  Drain(d, out);
  return out;
}

class KeyDecoderChunking : public ::testing::TestWithParam<StreamCase> {};

TEST_P(KeyDecoderChunking, EveryChunkingGivesTheEventsOfOnePiece) {
  const StreamCase& c = GetParam();
  // Guards against a stream that tests nearly nothing. If a terminal's table came back empty, its
  // stream would hold just the five modified keys added by hand, and five is not enough.
  ASSERT_GT(c.events.size(), 5u);
  // Checks the expected list itself first, so that a failure further down points to the cutting
  // and not to the case. With one chunk the gap is not used.
  EXPECT_EQ(DecodeChunks(c, {c.bytes}, 0, true), c.events) << "in one piece";
  struct Timing {
    const char* what;
    std::uint64_t gap;
    bool quiet;
  };
  // Just below the delay with nothing else readable; and a screen busy for
  // many times the delay while the rest waits unread in the terminal.
  for (const Timing& t :
       {Timing{"quiet gaps just below the delay", kDelay, true}, Timing{"busy gaps", 20 * kDelay, false}}) {
    std::vector<std::string> bytes;
    // With a chunk for each byte, every sequence, character and string in the stream is broken at
    // all its places at once, and the decoder has to carry its state over each gap.
    for (char ch : c.bytes) bytes.emplace_back(1, ch);
    EXPECT_EQ(DecodeChunks(c, bytes, t.gap, t.quiet), c.events) << "one byte at a time, " << t.what;
    // Two pieces, cut at every position in turn. Unlike single bytes, both pieces here hold whole
    // events around the broken one.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      const auto got = DecodeChunks(c, {c.bytes.substr(0, cut), c.bytes.substr(cut)}, t.gap, t.quiet);
      // Stops at the first bad cut, since the neighbouring cuts would mostly repeat the same
      // failure with long event lists.
      ASSERT_EQ(got, c.events) << "cut after byte " << cut << ", " << t.what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, KeyDecoderChunking, ::testing::ValuesIn(StreamCases()), [](const auto& info) {
  std::string n;
  // Test names may hold letters, digits and underscores, so blanks, commas and hyphens are
  // replaced: "UTF-8 text" becomes UTF_8_text. Names that differ in nothing else would then clash,
  // which a new case has to avoid. The cast is needed because isalnum is undefined for negative
  // values.
  for (char ch : info.param.name) n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return n;
});

}  // namespace
}  // namespace quelt::console
