// The terminal back end on a pseudo-terminal: what it sends is fed into a
// terminal emulator (libvterm) and the emulator's cells are compared with
// the video memory, character and colour.
#ifdef QUELT_HAVE_VTERM

#include "platform/console/terminal_console.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>
#include <thread>

#include "platform/console/cp437.h"
#include "platform/console/key_codes.h"
#include "platform/console/key_decoder.h"
#include "platform/console/terminal_caps.h"
#include "platform/console/terminal_display.h"
#include "platform/base/program_end.h"
#include "pty_screen.h"
#include "vterm_cells.h"

namespace quelt::console {
namespace {

using testing::Mismatches;
using testing::PtyScreen;

std::unique_ptr<Console> Open(PtyScreen& pty, const std::string& term) {
  auto c = OpenTerminalConsole(TerminalOptions{pty.slave(), pty.slave(), term});
  EXPECT_TRUE(c) << c.error();
  return c ? std::move(c).value() : nullptr;
}

// Every character code and many attributes, spread over the screen.
void FillPattern(VideoMemory& vm) {
  for (int r = 1; r <= vm.rows(); ++r)
    for (int c = 1; c <= vm.columns(); ++c) {
      const int i = (r - 1) * vm.columns() + (c - 1);
      vm.at(c, r) = Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>((i * 37) % 256)};
    }
}

struct TermCase {
  const char* term;
  int colours;
  friend std::ostream& operator<<(std::ostream& os, const TermCase& c) { return os << c.term; }
};

class TerminalScreen : public ::testing::TestWithParam<TermCase> {};

TEST_P(TerminalScreen, ShowsEveryCharacterAndColourOfTheVideoMemory) {
  PtyScreen pty;
  auto console = Open(pty, GetParam().term);
  ASSERT_TRUE(console);
  EXPECT_EQ(console->colour(), GetParam().colours > 0);
  FillPattern(console->video());
  console->PollEvent(0);
  pty.Settle();
  EXPECT_EQ(Mismatches(pty, console->video(), GetParam().colours), 0);

  // A few changed cells are sent as a few cells, not a repaint.
  console->video().at(10, 5) = Cell{'A', 0x1F};
  console->video().at(11, 5) = Cell{219, 0x4E};
  console->video().at(80, 25) = Cell{'Z', 0x9A};
  console->PollEvent(0);
  const std::string sent = pty.Settle();
  EXPECT_LT(sent.size(), 160u);  // a repaint is about 20,000
  EXPECT_EQ(Mismatches(pty, console->video(), GetParam().colours), 0);
  // Nothing changed, nothing sent.
  console->PollEvent(0);
  EXPECT_EQ(pty.Settle(), "");
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalScreen,
                         ::testing::Values(TermCase{"xterm-256color", 16}, TermCase{"tmux-256color", 16},
                                           TermCase{"screen-256color", 16}, TermCase{"linux", 8},
                                           TermCase{"xterm-mono", 0}),
                         [](const auto& info) {
                           std::string n = info.param.term;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

// Screens as the program draws them: long runs of one character and rows
// that end in blanks. Where the terminal repeats characters (REP) a run is
// sent as one character and a repeat code, and where it erases in the
// current colours a row's blank end is erased: what shows is still every
// cell of the video memory.
void FillRuns(VideoMemory& vm, int frame) {
  for (int r = 1; r <= vm.rows(); ++r)
    for (int c = 1; c <= vm.columns(); ++c) vm.at(c, r) = Cell{178, static_cast<std::uint8_t>(0x0F + frame)};
  for (int r = 3 + frame; r <= 12 + frame; ++r) {
    for (int c = 20; c <= 60; ++c) vm.at(c, r) = Cell{' ', 0x1E};
    vm.at(20, r).ch = 179;
    vm.at(60, r).ch = 179;
  }
  for (int c = 20; c <= 60; ++c) vm.at(c, 3 + frame).ch = 196;
  for (int c = 30; c <= 80; ++c)
    vm.at(c, 15) = Cell{' ', static_cast<std::uint8_t>(0x40 + frame)};  // blanks to the end
  for (int c = 1; c <= 80; ++c) vm.at(c, 25) = Cell{' ', 0x9F};         // blinking blanks, the last row
  vm.at(80, 24) = Cell{177, 0x2A};
}

struct RunsCase {
  const char* term;
  int colours;
  std::size_t most_bytes_first;  // of the first screen, its background after the terminal's answers
  std::size_t most_bytes_again;  // of a new screen once they have come
  friend std::ostream& operator<<(std::ostream& os, const RunsCase& c) { return os << c.term; }
};

class TerminalRuns : public ::testing::TestWithParam<RunsCase> {};

TEST_P(TerminalRuns, RepeatedAndErasedCellsShowTheVideoMemory) {
  PtyScreen pty;
  auto console = Open(pty, GetParam().term);
  ASSERT_TRUE(console);
  FillRuns(console->video(), 0);
  console->PollEvent(0);
  std::string first = pty.Settle();
  console->PollEvent(0);  // the answers taken, and what waited for them drawn
  first += pty.Settle();
  EXPECT_EQ(Mismatches(pty, console->video(), GetParam().colours), 0);
  EXPECT_LE(first.size(), GetParam().most_bytes_first);
  // The same runs moved one row down and in other colours, over the old.
  FillRuns(console->video(), 1);
  console->PollEvent(0);
  const std::string again = pty.Settle();
  EXPECT_EQ(Mismatches(pty, console->video(), GetParam().colours), 0);
  EXPECT_LE(again.size(), GetParam().most_bytes_again);
}

// xterm repeats (once it has shown so) and erases; the Linux console
// erases; tmux and screen do neither (their terminfo has no rep).
INSTANTIATE_TEST_SUITE_P(Terms, TerminalRuns,
                         ::testing::Values(RunsCase{"xterm-256color", 16, 1400, 1300}, RunsCase{"linux", 8, 6000, 6000},
                                           RunsCase{"tmux-256color", 16, 7000, 7000},
                                           RunsCase{"screen-256color", 16, 7000, 7000}),
                         [](const auto& info) {
                           std::string n = info.param.term;
                           for (char& ch : n)
                             if (ch == '-') ch = '_';
                           return n;
                         });

// A terminal that does not say where its cursor is after a repeated block
// may not repeat characters beyond ASCII: each block is sent itself.
TEST(TerminalConsole, ATerminalThatDoesNotAnswerGetsNoRepeatsBeyondAscii) {
  PtyScreen pty(25, 80, true, false);
  auto console = Open(pty, "xterm-256color");
  ASSERT_TRUE(console);
  FillRuns(console->video(), 0);
  // The background waits for the answers that never come (and a frame
  // after the wait, however late the wait woke).
  console->PollEvent(TerminalDisplay::kBackgroundWaitMs + 200);
  console->PollEvent(0);
  const std::string sent = pty.Settle();
  EXPECT_EQ(Mismatches(pty, console->video(), 16), 0);
  int blocks = 0;
  for (const Cell& cell : console->video().cells()) blocks += cell.ch == 178 ? 1 : 0;
  std::size_t sent_blocks = 0;
  for (std::size_t at = sent.find("\xe2\x96\x93"); at != std::string::npos; at = sent.find("\xe2\x96\x93", at + 1))
    ++sent_blocks;
  EXPECT_EQ(sent_blocks, static_cast<std::size_t>(blocks) + 1);  // and the one of the question
}

// Colours stay set between frames: a frame that changes characters in the
// colours already set sends no colour code, nor a reset at its end.
TEST(TerminalConsole, AFrameInTheColoursAlreadySetSendsNoColourCode) {
  PtyScreen pty;
  auto console = Open(pty, "xterm-256color");
  ASSERT_TRUE(console);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) console->video().at(c, r) = Cell{' ', 0x1F};
  console->PollEvent(0);
  pty.Settle();
  const char* text = "Only the letters";
  for (int i = 0; text[i]; ++i) console->video().at(10 + i, 5).ch = static_cast<std::uint8_t>(text[i]);
  console->PollEvent(0);
  const std::string sent = pty.Settle();
  EXPECT_EQ(sent, "\x1b[5;10HOnly the letters\x1b[H");  // and the cursor back home
  EXPECT_EQ(Mismatches(pty, console->video(), 16), 0);
}

// Keys typed while the program is busy: it takes them one by one, changing
// the screen for each, and the screen is drawn once, after the last, before
// the read waits.
TEST(TerminalConsole, KeysAlreadyWaitingAreTakenWithoutAFrameEach) {
  PtyScreen pty;
  auto console = Open(pty, "xterm-256color");
  ASSERT_TRUE(console);
  console->PollEvent(0);
  pty.Settle();
  const int keys = 40;
  pty.Type(std::string(keys, 'k'));
  pollfd readable{pty.slave(), POLLIN, 0};
  ASSERT_EQ(poll(&readable, 1, 5000), 1);
  for (int k = 1; k <= keys; ++k) {
    ASSERT_EQ(console->WaitEvent(), Event::KeyCode('k'));
    console->video().at(k, 7) = Cell{'#', 0x4F};
  }
  EXPECT_EQ(console->PollEvent(1), std::nullopt);  // nothing left: the read waits
  const std::string sent = pty.Settle();
  EXPECT_EQ(Mismatches(pty, console->video(), 16), 0);
  // One frame: one address and one colour code for the row of 40.
  EXPECT_LT(sent.size(), 40u + 30u) << sent.size();
}

TEST(TerminalConsole, DrawsOnlyWhenTheProgramWaits) {
  PtyScreen pty;
  auto console = Open(pty, "xterm-256color");
  ASSERT_TRUE(console);
  console->PollEvent(0);
  pty.Settle();
  for (int c = 1; c <= 80; ++c) console->video().at(c, 3) = Cell{178, 7};
  EXPECT_EQ(pty.Settle().find("\xe2\x96\x93"), std::string::npos);  // nothing of ▓ yet
  const std::uint64_t before = console->NowMs();
  console->Wait(30);
  EXPECT_GE(console->NowMs() - before, 30u);
  EXPECT_NE(pty.Settle().find("\xe2\x96\x93"), std::string::npos);
  EXPECT_EQ(pty.RowText(3), std::u32string(80, U'\u2593'));
}

TEST(TerminalConsole, TypedKeysAndMouseReportsComeBackAsEvents) {
  PtyScreen pty;
  auto console = Open(pty, "tmux-256color");
  ASSERT_TRUE(console);
  EXPECT_TRUE(console->mouse_present());
  EXPECT_NE(pty.Settle().find("\x1b[?1002h\x1b[?1006h"), std::string::npos);
  pty.Type("\x1b[6;5~\xc3\xa9\x1b[<0;30;10M\x1b[<0;85;10M\x1b[<32;90;11M\x1b[<0;31;10m\x1b[15;3~");
  EXPECT_EQ(console->WaitEvent(), Event::KeyCode(keys::kCtrlPgDn));
  EXPECT_EQ(console->WaitEvent(), Event::KeyCode(130));
  EXPECT_EQ(console->WaitEvent(), Event::Press(30, 10));
  // The press off the screen is dropped; motion off it is held to the edge.
  EXPECT_EQ(console->WaitEvent(), Event::Move(80, 11));
  EXPECT_EQ(console->WaitEvent(), Event::Release(31, 10));
  EXPECT_EQ(console->WaitEvent(), Event::KeyCode(keys::kAltF5));
  EXPECT_EQ(console->PollEvent(20), std::nullopt);
  // A lone ESC arrives after the short wait.
  pty.Type("\x1b");
  const std::uint64_t before = console->NowMs();
  EXPECT_EQ(console->WaitEvent(), Event::KeyCode(keys::kEsc));
  EXPECT_LT(console->NowMs() - before, 500u);
}

// A burst of arrow keys written in pieces that split the sequences, read
// by a screen that is slow with each key (a pause per key, as the key click
// makes): each read ends inside a sequence while the screen takes longer
// than the escape delay with what came before. Every key comes out whole.
TEST(TerminalConsole, ABurstSplitAcrossReadsWhileTheScreenIsSlowGivesEveryKeyWhole) {
  PtyScreen pty;
  auto console = Open(pty, "xterm-256color");
  ASSERT_TRUE(console);
  // The first frame, and the emulator's answers to its question taken: the
  // emulator answers from a thread of its own, which a real terminal does
  // not, and its answer could land inside a key of the burst.
  console->PollEvent(0);
  pty.Settle();
  console->PollEvent(0);
  pty.Settle();
  constexpr int kKeys = 2000;
  std::string burst;
  for (int i = 0; i < kKeys; ++i) burst += i % 2 == 0 ? "\x1b[B" : "\x1b[A";
  std::thread writer([&] {
    static constexpr std::size_t kPieces[] = {5, 7, 2, 11, 1, 4, 8};
    std::size_t at = 0;
    for (std::size_t i = 0; at < burst.size(); ++i) {
      const std::size_t n = std::min(kPieces[i % std::size(kPieces)], burst.size() - at);
      pty.Type(burst.substr(at, n));
      at += n;
    }
  });
  int downs = 0, ups = 0, others = 0, out_of_order = 0;
  for (int i = 0; i < kKeys; ++i) {
    const Event e = console->WaitEvent();
    const int want = i % 2 == 0 ? keys::kDown : keys::kUp;
    if (e == Event::KeyCode(keys::kDown))
      ++downs;
    else if (e == Event::KeyCode(keys::kUp))
      ++ups;
    else if (++others <= 5)
      ADD_FAILURE() << "key " << i << " came out as " << e.key;
    if (e != Event::KeyCode(want)) ++out_of_order;
    console->Wait(1);
  }
  writer.join();
  EXPECT_EQ(downs, kKeys / 2);
  EXPECT_EQ(ups, kKeys / 2);
  EXPECT_EQ(others, 0);
  EXPECT_EQ(out_of_order, 0);
  EXPECT_EQ(console->PollEvent(2 * KeyDecoder::kDefaultEscapeDelayMs), std::nullopt);
}

// Each byte's time is when it came, also while the program pauses or plays
// a tone: ESC typed then and a letter 400 ms later are ESC and the letter,
// not Alt and the letter; ESC and the letter typed together stay Alt.
TEST(TerminalConsole, KeysTypedDuringPausesAndTonesKeepTheirTimes) {
  PtyScreen pty;
  auto console = Open(pty, "xterm-256color");
  ASSERT_TRUE(console);
  pty.Settle();
  struct BusyCase {
    const char* what;
    void (*busy)(Console&);
  };
  for (const BusyCase& c : {BusyCase{"a pause", [](Console& con) { con.Wait(1500); }},
                            BusyCase{"tones", [](Console& con) {
                                       static constexpr Tone kTones[] = {{800, 750}, {600, 750}};
                                       con.Play(kTones, SoundKind::Attention);
                                     }}}) {
    std::thread typist([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      pty.Type("\x1b");
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      pty.Type("d");
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      pty.Type(
          "\x1b"
          "d");
    });
    c.busy(*console);
    typist.join();
    EXPECT_EQ(console->PollEvent(5000), Event::KeyCode(keys::kEsc)) << c.what;
    EXPECT_EQ(console->PollEvent(5000), Event::KeyCode('d')) << c.what;
    EXPECT_EQ(console->PollEvent(5000), Event::KeyCode(keys::kAltD)) << c.what;
    EXPECT_EQ(console->PollEvent(2 * KeyDecoder::kDefaultEscapeDelayMs), std::nullopt) << c.what;
  }
}

// Keys typed ahead while the program was busy are gone after
// DiscardTypeAhead; a key typed afterwards is read.
TEST(TerminalConsole, DiscardTypeAheadDropsWhatWaitsUnread) {
  PtyScreen pty;
  auto console = Open(pty, "xterm-256color");
  ASSERT_TRUE(console);
  pty.Settle();
  pty.Type("yes\r\x1b[B");
  pollfd readable{pty.slave(), POLLIN, 0};
  ASSERT_EQ(poll(&readable, 1, 5000), 1);
  console->DiscardTypeAhead();
  pty.Type("x");
  EXPECT_EQ(console->WaitEvent(), Event::KeyCode('x'));
  EXPECT_EQ(console->PollEvent(2 * KeyDecoder::kDefaultEscapeDelayMs), std::nullopt);
}

TEST(TerminalConsole, SuspendHandsTheTerminalBackAndResumeRedraws) {
  PtyScreen pty;
  termios shell{};
  tcgetattr(pty.slave(), &shell);
  auto console = Open(pty, "xterm-256color");
  ASSERT_TRUE(console);
  FillPattern(console->video());
  console->SetCursorShape(CursorShape::Hidden);
  console->PollEvent(0);
  pty.Settle();
  EXPECT_TRUE(pty.alt_screen());
  termios raw{};
  tcgetattr(pty.slave(), &raw);
  EXPECT_EQ(raw.c_lflag & (ECHO | ICANON), 0u);

  console->Suspend();
  const std::string handed_back = pty.Settle();
  EXPECT_FALSE(pty.alt_screen());
  EXPECT_TRUE(pty.cursor_visible());
  EXPECT_NE(handed_back.find("\x1b[?1006l\x1b[?1002l"), std::string::npos);
  termios cooked{};
  tcgetattr(pty.slave(), &cooked);
  EXPECT_EQ(cooked.c_lflag & (ECHO | ICANON | ISIG), shell.c_lflag & (ECHO | ICANON | ISIG));
  EXPECT_EQ(cooked.c_iflag, shell.c_iflag);

  console->Resume();
  const std::string taken = pty.Settle();
  EXPECT_TRUE(pty.alt_screen());
  EXPECT_NE(taken.find("\x1b[?1002h"), std::string::npos);
  EXPECT_EQ(Mismatches(pty, console->video(), 16), 0);
  EXPECT_FALSE(pty.cursor_visible());
}

void ExpectShellModes(const PtyScreen& pty, const termios& shell, const char* when);

// A terminal the program cannot drive is refused before anything is read
// from it or written to it: the keys typed at it stay unread, and the
// message names the type and what it lacks.
struct StartCase {
  const char* term;
  int rows, cols;
  const char* refusal;  // what the message says; nullptr: the console opens
  friend std::ostream& operator<<(std::ostream& os, const StartCase& c) {
    return os << c.term << " " << c.cols << "x" << c.rows;
  }
};

class TerminalAtStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(TerminalAtStart, IsRefusedUntouchedOrTaken) {
  const StartCase& c = GetParam();
  PtyScreen pty(c.rows, c.cols);
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave(), &before), 0);
  before.c_lflag &= static_cast<tcflag_t>(~ECHO);  // the keys stay off the screen
  tcsetattr(pty.slave(), TCSANOW, &before);
  pty.Type("s\x1b\r");
  pollfd readable{pty.slave(), POLLIN, 0};
  ASSERT_EQ(poll(&readable, 1, 5000), 1);
  auto opened = OpenTerminalConsole(TerminalOptions{pty.slave(), pty.slave(), c.term});
  const std::string error = opened ? std::string() : opened.error();
  std::unique_ptr<Console> console = opened ? std::move(opened).value() : nullptr;
  if (c.refusal == nullptr) {
    ASSERT_TRUE(console) << error;
    EXPECT_EQ(console->rows(), std::max(25, c.rows));
    EXPECT_EQ(console->WaitEvent(), Event::KeyCode('s'));
    return;
  }
  EXPECT_EQ(console, nullptr);
  EXPECT_EQ(error, std::string("terminal type \"") + c.term + "\" cannot be driven: " + c.refusal);
  EXPECT_EQ(error.find('\n'), std::string::npos);
  EXPECT_EQ(pty.Settle(), "");
  ExpectShellModes(pty, before, c.term);
  char buf[8];
  EXPECT_EQ(poll(&readable, 1, 0), 1);
  EXPECT_EQ(read(pty.slave(), buf, sizeof buf), 3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TerminalAtStart,
    ::testing::Values(StartCase{"dumb", 25, 80, "it has no cursor addressing, so the screen cannot be drawn"},
                      StartCase{"xterm-256color", 20, 80,
                                "it has 80 columns by 20 rows, and QUELT needs at least 80 columns by 25 rows"},
                      StartCase{"xterm-256color", 25, 79,
                                "it has 79 columns by 25 rows, and QUELT needs at least 80 columns by 25 rows"},
                      StartCase{"xterm-256color", 25, 80, nullptr}, StartCase{"tmux-256color", 40, 132, nullptr},
                      // Types whose descriptions come with the program.
                      StartCase{"syncterm", 25, 80, nullptr}, StartCase{"ansi-bbs", 25, 80, nullptr}),
    [](const auto& info) {
      std::string n =
          std::string(info.param.term) + "_" + std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows);
      for (char& ch : n)
        if (ch == '-') ch = '_';
      return n;
    });

// The pty resized and the console told, as the kernel would tell the
// terminal's foreground program; the console reads the new size and
// redraws, with no event for the program.
void ResizeAndSettle(PtyScreen& pty, Console& console, int rows, int cols) {
  pty.Resize(rows, cols);
  raise(SIGWINCH);  // the pty is not our controlling terminal, so no signal comes by itself
  EXPECT_EQ(console.PollEvent(30), std::nullopt);
  pty.Settle();
}

TEST(TerminalConsole, SmallTerminalGetsAMessageUntilItIsLargeEnough) {
  PtyScreen pty;
  auto console = Open(pty, "xterm-256color");
  ASSERT_TRUE(console);
  FillPattern(console->video());
  console->PollEvent(0);
  pty.Settle();

  pty.Resize(20, 60);
  raise(SIGWINCH);  // the pty is not our controlling terminal, so no signal comes by itself
  pty.Type("x");    // keys typed at a screen the user cannot see are not acted on
  EXPECT_EQ(console->PollEvent(30), std::nullopt);
  pty.Settle();
  std::u32string all;
  for (int r = 1; r <= 20; ++r) all += pty.RowText(r);
  EXPECT_NE(all.find(U"QUELT needs a terminal of at least 80 columns by 25 rows."), std::u32string::npos);
  EXPECT_NE(all.find(U"This one has 60 columns by 20 rows."), std::u32string::npos);

  ResizeAndSettle(pty, *console, 25, 80);
  EXPECT_EQ(Mismatches(pty, console->video(), 16), 0);
}

// The rows of the emulator from the first row, blanks at both ends cut off,
// empty rows left out.
std::vector<std::u32string> ShownRows(const PtyScreen& pty, int rows) {
  std::vector<std::u32string> shown;
  for (int r = 1; r <= rows; ++r) {
    std::u32string row = pty.RowText(r);
    const std::size_t first = row.find_first_not_of(U' ');
    if (first == std::u32string::npos) continue;
    shown.push_back(row.substr(first, row.find_last_not_of(U' ') - first + 1));
  }
  return shown;
}

// From one size too small to another: the message names the new size and
// is broken between words to the new width.
TEST(TerminalConsole, TheMessageFollowsEachSizeTooSmall) {
  PtyScreen pty;
  auto console = Open(pty, "xterm-256color");
  ASSERT_TRUE(console);
  console->PollEvent(0);
  pty.Settle();
  ResizeAndSettle(pty, *console, 25, 79);
  EXPECT_EQ(ShownRows(pty, 25),
            (std::vector<std::u32string>{U"QUELT needs a terminal of at least 80 columns by 25 rows.",
                                         U"This one has 79 columns by 25 rows.", U"Please make it larger."}));
  ResizeAndSettle(pty, *console, 20, 40);
  EXPECT_EQ(ShownRows(pty, 20),
            (std::vector<std::u32string>{U"QUELT needs a terminal of at least 80", U"columns by 25 rows.",
                                         U"This one has 40 columns by 20 rows.", U"Please make it larger."}));
}

// A message broken into lines shows each line on a row of its own, from the
// first column, under what was on the handed-back screen.
TEST(TerminalConsole, AMessageOnTheHandedBackTerminalShowsEachOfItsLines) {
  PtyScreen pty;
  auto console = Open(pty, "xterm-256color");
  ASSERT_TRUE(console);
  console->PollEvent(0);
  pty.Settle();
  console->Suspend();
  console->ClearScreen();
  pty.Settle();
  pty.Type("x");  // echoed by the handed-back terminal on its first row
  // The echo comes when the terminal's line discipline gets to it, which
  // under load can be after a quiet spell: wait for it, so the message
  // lands under it.
  for (int tries = 0; tries < 200 && pty.RowText(1).substr(0, 1) != U"x"; ++tries) pty.Settle();
  console->ShowLineAndWaitForKey(
      "The archiver C:\\NOWHERE\\PKZIP.EXE could not be started: file not found. Press\nany key.");
  pty.Settle();
  const std::vector<std::u32string> want = {
      U"The archiver C:\\NOWHERE\\PKZIP.EXE could not be started: file not found. Press", U"any key."};
  std::vector<std::u32string> shown = ShownRows(pty, 25);
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(std::vector<std::u32string>(shown.end() - 2, shown.end()), want);
  // Both from the first column, on two rows one under the other.
  EXPECT_EQ(pty.RowText(2).substr(0, 13), U"The archiver ");
  EXPECT_EQ(pty.RowText(3).substr(0, 9), U"any key. ");
  console->Resume();
}

struct ShapeCase {
  CursorShape shape;
  bool visible;
  int vterm_shape;
};

TEST(TerminalConsole, CursorShapeAndPositionFollowTheConsole) {
  PtyScreen pty;
  auto console = Open(pty, "xterm-256color");
  ASSERT_TRUE(console);
  for (const ShapeCase& s : {ShapeCase{CursorShape::HalfBlock, true, VTERM_PROP_CURSORSHAPE_BLOCK},
                             ShapeCase{CursorShape::Underline, true, VTERM_PROP_CURSORSHAPE_UNDERLINE},
                             ShapeCase{CursorShape::Hidden, false, 0}}) {
    console->SetCursor(12, 7);
    console->SetCursorShape(s.shape);
    console->PollEvent(0);
    pty.Settle();
    EXPECT_EQ(pty.cursor_visible(), s.visible);
    if (s.visible) {
      EXPECT_EQ(pty.cursor_shape(), s.vterm_shape);
      EXPECT_EQ(pty.cursor().row, 6);
      EXPECT_EQ(pty.cursor().col, 11);
    }
  }
}

TEST(TerminalConsole, LinuxConsolePlaysTonesAtTheirPitch) {
  PtyScreen pty;
  auto console = Open(pty, "linux");
  ASSERT_TRUE(console);
  pty.Settle();
  static constexpr Tone kTones[] = {{800, 150}, {600, 100}};
  const std::uint64_t before = console->NowMs();
  console->Play(kTones, SoundKind::Attention);
  EXPECT_GE(console->NowMs() - before, 250u);
  const std::string sent = pty.Settle();
  EXPECT_NE(sent.find("\x1b[10;800]\x1b[11;150]\a"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[10;600]\x1b[11;100]\a"), std::string::npos);
  EXPECT_NE(sent.find("\x1b[10]\x1b[11]"), std::string::npos);
}

TEST(TerminalConsole, ElsewhereAttentionRingsOnceAndClicksAreSilent) {
  PtyScreen pty;
  auto console = Open(pty, "xterm-256color");
  ASSERT_TRUE(console);
  pty.Settle();
  static constexpr Tone kTwo[] = {{800, 150}, {600, 100}};
  static constexpr Tone kClick[] = {{50, 5}};
  const std::uint64_t before = console->NowMs();
  console->Play(kTwo, SoundKind::Attention);
  console->Play(kClick, SoundKind::Click);
  EXPECT_GE(console->NowMs() - before, 255u);
  pty.Settle();
  EXPECT_EQ(pty.bells(), 1);
}

// A process of its own that takes the terminal (its controlling terminal,
// so that Ctrl-C signals it), shows 'Q' top left and waits for keys. It is
// a program started afresh, not a fork of this one, which runs threads.
pid_t StartChildConsole(PtyScreen& pty, const char* term = "xterm-256color", std::vector<std::string> options = {}) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return -1;
  const std::string program = std::string(QUELT_BIN_DIR) + "/terminal_console_child";
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(term)};
  for (std::string& o : options) argv.push_back(o.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_adddup2(&files, pty.slave(), 0);
  posix_spawn_file_actions_adddup2(&files, pty.slave(), 1);
  posix_spawn_file_actions_adddup2(&files, ready[1], 3);
  // The default handlers and no blocked signals, whatever this process has.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t child = -1;
  const int err = posix_spawn(&child, program.c_str(), &files, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&files);
  posix_spawnattr_destroy(&attr);
  close(ready[1]);
  char b;
  const bool started = err == 0 && read(ready[0], &b, 1) == 1;
  close(ready[0]);
  if (!started) {
    if (err == 0) waitpid(child, nullptr, 0);
    return -1;
  }
  return child;
}

void ExpectShellModes(const PtyScreen& pty, const termios& shell, const char* when) {
  termios now{};
  tcgetattr(pty.slave(), &now);
  EXPECT_EQ(now.c_lflag, shell.c_lflag) << when;
  EXPECT_EQ(now.c_iflag, shell.c_iflag) << when;
  EXPECT_EQ(now.c_oflag, shell.c_oflag) << when;
  EXPECT_EQ(now.c_cflag, shell.c_cflag) << when;
  for (int i = 0; i < NCCS; ++i) EXPECT_EQ(now.c_cc[i], shell.c_cc[i]) << when << ": control character " << i;
}

// The child is ended by each signal whose default action ends a program;
// the terminal must come back in the modes it had, on the normal screen,
// the cursor shown, mouse reporting off, and the signal must end it.
struct SignalCase {
  const char* name;
  int sig;
  bool typed;  // Ctrl-C typed at the terminal rather than sent with kill
  friend std::ostream& operator<<(std::ostream& os, const SignalCase& c) { return os << c.name; }
};

class TerminalSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(TerminalSignals, TerminalIsHandedBackAndTheSignalEndsTheProgram) {
  const SignalCase& sc = GetParam();
  PtyScreen pty;
  termios shell{};
  tcgetattr(pty.slave(), &shell);
  const pid_t child = StartChildConsole(pty);
  ASSERT_GT(child, 0);
  pty.Settle();
  EXPECT_TRUE(pty.alt_screen());
  if (sc.typed)
    pty.Type("\x03");
  else
    kill(child, sc.sig);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status)) << sc.name << " status " << status;
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), sc.sig) << sc.name;
  }
  const std::string sent = pty.Settle();
  EXPECT_FALSE(pty.alt_screen()) << sc.name;
  EXPECT_TRUE(pty.cursor_visible()) << sc.name;
  EXPECT_EQ(pty.mouse_mode(), VTERM_PROP_MOUSE_NONE) << sc.name;
  EXPECT_NE(sent.find("\x1b[?1006l\x1b[?1002l"), std::string::npos) << sc.name;
  ExpectShellModes(pty, shell, sc.name);
}

INSTANTIATE_TEST_SUITE_P(
    Signals, TerminalSignals,
    ::testing::Values(SignalCase{"SIGTERM", SIGTERM, false}, SignalCase{"SIGHUP", SIGHUP, false},
                      SignalCase{"SIGINT", SIGINT, false}, SignalCase{"CtrlC", SIGINT, true},
                      SignalCase{"SIGSEGV", SIGSEGV, false}, SignalCase{"SIGABRT", SIGABRT, false},
                      SignalCase{"SIGBUS", SIGBUS, false}, SignalCase{"SIGFPE", SIGFPE, false},
                      SignalCase{"SIGILL", SIGILL, false}, SignalCase{"SIGTRAP", SIGTRAP, false},
                      SignalCase{"SIGQUIT", SIGQUIT, false}, SignalCase{"SIGUSR1", SIGUSR1, false},
                      SignalCase{"SIGUSR2", SIGUSR2, false}, SignalCase{"SIGPIPE", SIGPIPE, false},
                      SignalCase{"SIGALRM", SIGALRM, false}, SignalCase{"SIGXCPU", SIGXCPU, false},
                      SignalCase{"SIGXFSZ", SIGXFSZ, false}, SignalCase{"SIGVTALRM", SIGVTALRM, false},
                      SignalCase{"SIGPROF", SIGPROF, false}, SignalCase{"SIGIO", SIGIO, false},
                      SignalCase{"SIGSTKFLT", SIGSTKFLT, false}, SignalCase{"SIGPWR", SIGPWR, false},
                      SignalCase{"SIGSYS", SIGSYS, false}, SignalCase{"SIGRTMIN", SIGRTMIN, false},
                      SignalCase{"SIGRTMIN_5", SIGRTMIN + 5, false}, SignalCase{"SIGRTMAX", SIGRTMAX, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A signal ignored at start would not have ended the program: it stays
// ignored, and the program goes on until a signal that does end it.
TEST(TerminalSignals, ASignalIgnoredAtStartStaysIgnored) {
  PtyScreen pty;
  const pid_t child = StartChildConsole(pty, "xterm-256color", {std::to_string(SIGUSR1)});
  ASSERT_GT(child, 0);
  pty.Settle();
  kill(child, SIGUSR1);
  pty.Settle();
  EXPECT_TRUE(pty.alt_screen());
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  pty.Settle();
  EXPECT_FALSE(pty.alt_screen());
}

TEST(TerminalSignals, StoppedProgramHandsTheTerminalBackAndTakesItBackWithARedraw) {
  PtyScreen pty;
  termios shell{};
  tcgetattr(pty.slave(), &shell);
  const pid_t child = StartChildConsole(pty);
  ASSERT_GT(child, 0);
  pty.Settle();
  kill(child, SIGTSTP);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  EXPECT_TRUE(WIFSTOPPED(status));
  pty.Settle();
  EXPECT_FALSE(pty.alt_screen());
  ExpectShellModes(pty, shell, "while stopped");

  kill(child, SIGCONT);
  pty.Settle();
  EXPECT_TRUE(pty.alt_screen());
  EXPECT_EQ(pty.CellAt(1, 1).chars[0], static_cast<uint32_t>('Q'));  // drawn again on the fresh screen
  termios taken{};
  tcgetattr(pty.slave(), &taken);
  EXPECT_EQ(taken.c_lflag & (ECHO | ICANON), 0u);

  kill(child, SIGTERM);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  pty.Settle();
  EXPECT_FALSE(pty.alt_screen());
  ExpectShellModes(pty, shell, "after the end");
}

// A screen that hides the cursor hides it again when the program goes on
// after a stop: the stop showed it for the shell.
TEST(TerminalSignals, AfterAStopTheCursorIsHiddenAgainWhereTheScreenHidesIt) {
  PtyScreen pty;
  const pid_t child = StartChildConsole(pty, "xterm-256color", {"hidden-cursor"});
  ASSERT_GT(child, 0);
  pty.Settle();
  EXPECT_FALSE(pty.cursor_visible());
  for (int round = 1; round <= 2; ++round) {
    kill(child, SIGTSTP);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status));
    pty.Settle();
    EXPECT_TRUE(pty.cursor_visible()) << "stopped, round " << round;
    kill(child, SIGCONT);
    for (int tries = 0; tries < 100 && !pty.alt_screen(); ++tries) pty.Settle();
    pty.Settle();
    EXPECT_TRUE(pty.alt_screen()) << "round " << round;
    EXPECT_FALSE(pty.cursor_visible()) << "going on, round " << round;
  }
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  pty.Settle();
  EXPECT_TRUE(pty.cursor_visible());
}

// The control bytes a PC or BBS terminal acts on; every other one it shows
// as a CP437 graphic, and none of those may stand for a character of ours.
std::string ControlsShownAsGraphics(const std::string& sent) {
  std::string found;
  for (unsigned char b : sent)
    if ((b < 0x20 || b == 0x7F) && b != 0x07 && b != 0x08 && b != 0x09 && b != 0x0A && b != 0x0D && b != 0x1B &&
        found.find(static_cast<char>(b)) == std::string::npos)
      found.push_back(static_cast<char>(b));
  return found;
}

// Under pcansi-25 every code, the arrows and the other graphics of codes
// 1-31 included, goes out without a control byte as its form, and so does
// the handing back on a signal.
TEST(TerminalSignals, APcAnsiTerminalGetsNoControlByteForAGraphic) {
  PtyScreen pty(25, 80, false);
  const pid_t child = StartChildConsole(pty, "pcansi-25", {"all-codes"});
  ASSERT_GT(child, 0);
  const std::string drawn = pty.Settle();
  EXPECT_NE(drawn.find('\xdb'), std::string::npos);  // the full block goes as its CP437 code
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string restored = pty.Settle();
  ASSERT_FALSE(restored.empty());
  EXPECT_EQ(ControlsShownAsGraphics(drawn), "");
  EXPECT_EQ(ControlsShownAsGraphics(restored), "");
}

// A run of one character goes out as that many characters, never as REP,
// on the PC and BBS types (ansi's entry has rep; its clients and luit often
// lack it).
TEST(TerminalConsole, PcAnsiTypesGetNoRepeatCode) {
  for (const char* term : {"ansi", "ansi-m", "pcansi-25", "ansi-bbs", "syncterm"}) {
    PtyScreen pty(25, 80, false);
    auto console = Open(pty, term);
    ASSERT_TRUE(console);
    pty.Settle();
    for (int c = 1; c <= 80; ++c) console->video().at(c, 3) = Cell{178, 7};
    for (int c = 1; c <= 40; ++c) console->video().at(c, 5) = Cell{'w', 0x1F};
    console->PollEvent(0);
    const std::string sent = pty.Settle();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\xb2'), 80) << term;
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 'w'), 40) << term;
    for (std::size_t at = sent.find("\x1b["); at != std::string::npos; at = sent.find("\x1b[", at + 1)) {
      std::size_t end = at + 2;
      while (end < sent.size() && sent[end] >= '0' && sent[end] <= '9') ++end;
      EXPECT_FALSE(end > at + 2 && end < sent.size() && sent[end] == 'b')
          << term << ": " << sent.substr(at, end - at + 1);
    }
    EXPECT_EQ(ControlsShownAsGraphics(sent), "") << term;
  }
}

TEST(TerminalConsole, HungUpTerminalEndsTheProgram) {
  int master = -1, slave = -1;
  winsize ws{25, 80, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  auto opened = OpenTerminalConsole(TerminalOptions{slave, slave, "xterm-256color"});
  ASSERT_TRUE(opened) << opened.error();
  auto console = std::move(opened).value();
  close(master);
  EXPECT_THROW(console->WaitEvent(), ProgramEnd);
  console.reset();
  close(slave);
}

TEST(TerminalConsole, RefusesWhatIsNotATerminal) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  auto on_a_pipe = OpenTerminalConsole(TerminalOptions{p[0], p[1], "xterm-256color"});
  ASSERT_FALSE(on_a_pipe);
  EXPECT_NE(on_a_pipe.error(), "");
  close(p[0]);
  close(p[1]);
  PtyScreen pty;
  auto unknown = OpenTerminalConsole(TerminalOptions{pty.slave(), pty.slave(), "no-such-terminal-type"});
  ASSERT_FALSE(unknown);
  EXPECT_NE(unknown.error().find("no-such-terminal-type"), std::string::npos);
}

}  // namespace
}  // namespace quelt::console

#endif  // QUELT_HAVE_VTERM
