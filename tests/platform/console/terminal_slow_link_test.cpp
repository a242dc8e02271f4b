// The terminal back end on links that are slow, silent or lossy, with a
// scripted terminal: one that answers late (its answers held until the test
// lets them go), one that answers nothing, and ones that repeat nothing or
// ASCII only. Nothing here measures time: each case orders what the
// terminal does against what the console does.
#ifdef QUELT_HAVE_VTERM

#include <gtest/gtest.h>
#include <poll.h>

#include <string>
#include <string_view>

#include "platform/console/key_codes.h"
#include "platform/console/key_decoder.h"
#include "platform/console/terminal_console.h"
#include "platform/console/terminal_display.h"
#include "pty_screen.h"
#include "vterm_cells.h"

namespace quelt::console {
namespace {

using testing::Mismatches;
using testing::PtyScreen;

// A terminal type as a test's name.
template <typename Info>
std::string TermName(const Info& info) {
  std::string n = info.param.term;
  for (char& ch : n)
    if (ch == '-') ch = '_';
  return n;
}

std::unique_ptr<Console> Open(PtyScreen& pty, const std::string& term = "xterm-256color") {
  auto c = OpenTerminalConsole(TerminalOptions{pty.slave(), pty.slave(), term});
  EXPECT_TRUE(c) << c.error();
  return c ? std::move(c).value() : nullptr;
}

// A screen as the program draws them: the shaded background, and rows of
// an ASCII character across a box, in colours that change with `frame` so
// that every cell changes from one frame to the next.
void FillScreen(VideoMemory& vm, int frame) {
  const int odd = frame % 2;
  for (int r = 1; r <= vm.rows(); ++r)
    for (int c = 1; c <= vm.columns(); ++c) vm.at(c, r) = Cell{178, static_cast<std::uint8_t>(0x07 + odd)};
  for (int r = 8; r <= 16; ++r)
    for (int c = 10; c <= 70; ++c)
      vm.at(c, r) = Cell{r == 8 ? std::uint8_t{'='} : std::uint8_t{' '}, static_cast<std::uint8_t>(0x12 + odd)};
  for (int r = 8; r <= 16; ++r) vm.at(70, r).attr = static_cast<std::uint8_t>(0x17 + odd);
}

// The repeat codes (ESC [ n b) in what was sent, by what they repeat.
struct Repeats {
  int ascii = 0;
  int beyond_ascii = 0;
};

// Leaves out the console's question whether the terminal repeats, which
// repeats a letter and a block once.
Repeats RepeatsIn(std::string sent) {
  const std::string question = "X\x1b[1b\x1b[6n\xe2\x96\x93\x1b[1b\x1b[6n\x1b[5;1H\x1b[K";
  if (const std::size_t at = sent.find(question); at != std::string::npos) sent.erase(at, question.size());
  Repeats found;
  for (std::size_t at = sent.find("\x1b["); at != std::string_view::npos; at = sent.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < sent.size() && sent[end] >= '0' && sent[end] <= '9') ++end;
    if (end == at + 2 || end == sent.size() || sent[end] != 'b' || at == 0) continue;
    if (static_cast<unsigned char>(sent[at - 1]) < 0x80)
      ++found.ascii;
    else
      ++found.beyond_ascii;
  }
  return found;
}

enum class Far { Answers, AnswersLate, Silent, RepeatsNothing, RepeatsAsciiOnly };

struct RepeatCase {
  const char* name;
  Far terminal;
  bool ascii_repeated;
  bool beyond_ascii_repeated;
  friend std::ostream& operator<<(std::ostream& os, const RepeatCase& c) { return os << c.name; }
};

class RepeatsOnlyWhereShown : public ::testing::TestWithParam<RepeatCase> {};

// The video memory without its background (the shaded block of the
// frame's first cell), as the terminal shows it before the background has
// been sent: blanks there.
VideoMemory WithoutBackground(const VideoMemory& vm) {
  VideoMemory without = vm;
  const Cell background = vm.at(1, 1);
  for (int r = 1; r <= vm.rows(); ++r)
    for (int c = 1; c <= vm.columns(); ++c)
      if (vm.at(c, r) == background) without.at(c, r) = Cell{};
  return without;
}

int Count(std::string_view in, std::string_view what) {
  int n = 0;
  for (std::size_t at = in.find(what); at != std::string_view::npos; at = in.find(what, at + 1)) ++n;
  return n;
}

// The first frame goes out at once, whatever the terminal answers, without
// a repeat code (nothing is known yet) and without its background, which
// waits for the answers: it follows as soon as they have come, repeated as
// the terminal showed it repeats, or once the wait is over, written out.
// Every frame after it repeats what the terminal showed it repeats, and
// nothing else, and shows every cell.
TEST_P(RepeatsOnlyWhereShown, FirstFrameAtOnceThenRepeatsAsTheTerminalShowed) {
  const RepeatCase& c = GetParam();
  PtyScreen pty(25, 80, true, c.terminal != Far::Silent);
  if (c.terminal == Far::AnswersLate) pty.HoldAnswers();
  if (c.terminal == Far::RepeatsNothing) pty.IgnoreRepeats(false);
  if (c.terminal == Far::RepeatsAsciiOnly) pty.IgnoreRepeats(true);
  auto console = Open(pty);
  ASSERT_TRUE(console);
  int frame = 0;
  FillScreen(console->video(), frame);
  console->PollEvent(0);
  const std::string first = pty.Settle();
  EXPECT_EQ(Mismatches(pty, WithoutBackground(console->video()), 0), 0);  // the characters, the colours still unset
  EXPECT_EQ(RepeatsIn(first).ascii, 0);
  EXPECT_EQ(RepeatsIn(first).beyond_ascii, 0);
  EXPECT_EQ(Count(first, "\xe2\x96\x93"), 1);  // the question's block alone
  const bool answered = c.terminal != Far::Silent && c.terminal != Far::AnswersLate;
  // The background: at once after the answers, or when the wait is over.
  EXPECT_EQ(console->PollEvent(answered ? 0 : TerminalDisplay::kBackgroundWaitMs + 200), std::nullopt);
  EXPECT_EQ(console->PollEvent(0), std::nullopt);  // a frame after the wait, however late the wait woke
  const std::string background = pty.Settle();
  EXPECT_EQ(Mismatches(pty, console->video(), 16), 0);
  EXPECT_EQ(RepeatsIn(background).beyond_ascii > 0, answered && c.beyond_ascii_repeated);
  if (c.terminal == Far::AnswersLate) {
    pty.ReleaseAnswers();
    pty.Settle();
  }
  EXPECT_EQ(console->PollEvent(0), std::nullopt);  // the answers are no keys
  for (int i = 0; i < 2; ++i) {
    FillScreen(console->video(), ++frame);
    console->PollEvent(0);
    const std::string later = pty.Settle();
    EXPECT_EQ(Mismatches(pty, console->video(), 16), 0) << "frame " << frame;
    EXPECT_EQ(RepeatsIn(later).ascii > 0, c.ascii_repeated) << "frame " << frame;
    EXPECT_EQ(RepeatsIn(later).beyond_ascii > 0, c.beyond_ascii_repeated) << "frame " << frame;
  }
}

INSTANTIATE_TEST_SUITE_P(Terminals, RepeatsOnlyWhereShown,
                         ::testing::Values(RepeatCase{"Answering", Far::Answers, true, true},
                                           RepeatCase{"AnsweringLate", Far::AnswersLate, true, true},
                                           RepeatCase{"Silent", Far::Silent, false, false},
                                           RepeatCase{"RepeatingNothing", Far::RepeatsNothing, false, false},
                                           RepeatCase{"RepeatingAsciiOnly", Far::RepeatsAsciiOnly, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// While the question is out (here for the whole test: the answers are
// held), each byte keeps the time it came: ESC and a letter typed well
// after it are ESC and the letter, not Alt and the letter; typed together
// they are Alt and the letter. The late answers are no keys.
TEST(SlowLink, KeysTypedWhileTheQuestionIsOutKeepTheirTimes) {
  PtyScreen pty;
  pty.HoldAnswers();
  auto console = Open(pty);
  ASSERT_TRUE(console);
  console->PollEvent(0);
  pty.Settle();
  struct Letter {
    char typed;
    int alt_code;
  };
  for (const Letter& l : {Letter{'S', 287}, Letter{'I', 279}, Letter{'c', 302}}) {
    pty.Type("\x1b");
    EXPECT_EQ(console->PollEvent(5000), Event::KeyCode(keys::kEsc)) << l.typed;
    pty.Type(std::string(1, l.typed));
    EXPECT_EQ(console->PollEvent(5000), Event::KeyCode(l.typed)) << l.typed;
    pty.Type(std::string("\x1b") + l.typed);
    EXPECT_EQ(console->PollEvent(5000), Event::KeyCode(l.alt_code)) << l.typed;
  }
  pty.ReleaseAnswers();
  EXPECT_EQ(console->PollEvent(2 * KeyDecoder::kDefaultEscapeDelayMs), std::nullopt);
}

// A burst of keys read as a screen reads them, the key click after each
// (silent here, but still a wait), each key changing the screen: at most
// one frame of what changed, and nothing for a burst that ends where it
// began (each key changes a cell and the next changes it back).
struct BurstCase {
  const char* name;
  int keys;
  bool ends_where_it_began;
  friend std::ostream& operator<<(std::ostream& os, const BurstCase& c) { return os << c.name; }
};

class KeyClickBurst : public ::testing::TestWithParam<BurstCase> {};

TEST_P(KeyClickBurst, CostsAtMostOneFrameOfWhatChanged) {
  const BurstCase& c = GetParam();
  PtyScreen pty;
  auto console = Open(pty);
  ASSERT_TRUE(console);
  FillScreen(console->video(), 0);
  console->PollEvent(0);
  pty.Settle();
  console->PollEvent(0);  // the answers taken
  pty.Settle();
  pty.Type(std::string(static_cast<std::size_t>(c.keys), 'k'));
  pollfd readable{pty.slave(), POLLIN, 0};
  ASSERT_EQ(poll(&readable, 1, 5000), 1);
  static constexpr Tone kClick[] = {{50, 5}};
  for (int k = 1; k <= c.keys; ++k) {
    ASSERT_EQ(console->WaitEvent(), Event::KeyCode('k'));
    console->Play(kClick, SoundKind::Click);
    if (c.ends_where_it_began)
      console->video().at(40, 12) = Cell{static_cast<std::uint8_t>(k % 2 == 1 ? 'X' : ' '), 0x12};
    else
      console->video().at(10 + k, 12) = Cell{'#', 0x4F};
  }
  EXPECT_EQ(console->PollEvent(1), std::nullopt);
  const std::string sent = pty.Settle();
  EXPECT_EQ(Mismatches(pty, console->video(), 16), 0);
  if (c.ends_where_it_began) {
    EXPECT_EQ(sent, "");
  } else {
    // One address, one colour code and the row of changed cells.
    EXPECT_LT(sent.size(), static_cast<std::size_t>(c.keys) + 30u) << sent.size();
  }
}

INSTANTIATE_TEST_SUITE_P(Bursts, KeyClickBurst,
                         ::testing::Values(BurstCase{"EndingWhereItBegan", 50, true},
                                           BurstCase{"EndingElsewhere", 40, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Bracketed paste is on while the program holds a terminal that has it,
// so that a paste reads as text, and off whenever the terminal is handed
// back; a terminal without it is sent nothing of it.
struct PasteModeCase {
  const char* term;
  bool utf8;
  bool has_it;
  friend std::ostream& operator<<(std::ostream& os, const PasteModeCase& c) { return os << c.term; }
};

class BracketedPaste : public ::testing::TestWithParam<PasteModeCase> {};

TEST_P(BracketedPaste, IsOnWhileTheProgramHoldsTheTerminal) {
  const PasteModeCase& c = GetParam();
  PtyScreen pty(25, 80, c.utf8);
  auto console = Open(pty, c.term);
  ASSERT_TRUE(console);
  console->PollEvent(0);
  const std::string taken = pty.Settle();
  console->Suspend();
  const std::string handed_back = pty.Settle();
  console->Resume();
  const std::string taken_again = pty.Settle();
  EXPECT_EQ(taken.find("\x1b[?2004h") != std::string::npos, c.has_it);
  EXPECT_EQ(handed_back.find("\x1b[?2004l") != std::string::npos, c.has_it);
  EXPECT_EQ(taken_again.find("\x1b[?2004h") != std::string::npos, c.has_it);
  EXPECT_EQ(taken.find("\x1b[?2004l"), std::string::npos);
  if (!c.has_it) {
    EXPECT_EQ((taken + handed_back + taken_again).find("2004"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Terms, BracketedPaste,
                         ::testing::Values(PasteModeCase{"xterm-256color", true, true},
                                           PasteModeCase{"tmux-256color", true, true},
                                           PasteModeCase{"linux", true, false},
                                           PasteModeCase{"pcansi-25", false, false}),
                         [](const auto& info) { return TermName(info); });

// A text in CP437 for the handed-back terminal (the run-time error report's
// line in words, with a path the user typed): in the terminal's character
// set, line ends kept.
struct TextCase {
  const char* term;
  bool utf8;
  std::string shown;
  friend std::ostream& operator<<(std::ostream& os, const TextCase& c) { return os << c.term; }
};

class HandedBackText : public ::testing::TestWithParam<TextCase> {};

TEST_P(HandedBackText, GoesThroughTheTerminalsCharacterSet) {
  PtyScreen pty(25, 80, GetParam().utf8);
  auto console = Open(pty, GetParam().term);
  ASSERT_TRUE(console);
  console->Suspend();
  EXPECT_EQ(console->TerminalText("Runtime error 003 at 13F0:011B.\r\nC:\\\x82\xb0\\QUELT.CFG: no such directory\r\n"),
            "Runtime error 003 at 13F0:011B.\r\n" + GetParam().shown + "\\QUELT.CFG: no such directory\r\n");
  console->Resume();
}

INSTANTIATE_TEST_SUITE_P(Terms, HandedBackText,
                         ::testing::Values(TextCase{"xterm-256color", true, "C:\\\xc3\xa9\xe2\x96\x91"},
                                           TextCase{"pcansi-25", false, "C:\\\x82\xb0"}),
                         [](const auto& info) { return TermName(info); });

}  // namespace
}  // namespace quelt::console

#endif  // QUELT_HAVE_VTERM
