// The terminal back end on a pseudo-terminal: what it sends is fed into a
// terminal emulator (libvterm) and the emulator's cells are compared with
// the video memory, character and colour.
#ifdef QUELT_HAVE_VTERM

#include "platform/console/terminal_console.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>

#include <chrono>
#include <string>

#include "app/exit_screen.h"
#include "app/program.h"
#include "platform/console/cp437.h"
#include "platform/console/key_codes.h"
#include "platform/console/terminal_caps.h"
#include "platform/dos/dos.h"
#include "platform/program_end.h"
#include "pty_screen.h"

namespace quelt::console {
namespace {

using testing::PtyScreen;

std::unique_ptr<Console> Open(PtyScreen& pty, const std::string& term) {
  std::string error;
  auto c = OpenTerminalConsole(TerminalOptions{pty.slave(), pty.slave(), term}, error);
  EXPECT_NE(c, nullptr) << error;
  return c;
}

// Every character code and many attributes, spread over the screen.
void FillPattern(VideoMemory& vm) {
  for (int r = 1; r <= vm.rows(); ++r)
    for (int c = 1; c <= vm.columns(); ++c) {
      const int i = (r - 1) * vm.columns() + (c - 1);
      vm.at(c, r) = Cell{static_cast<std::uint8_t>(i % 256), static_cast<std::uint8_t>((i * 37) % 256)};
    }
}

int ColourIndex(const VTermColor& c, int default_index) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return default_index;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -1;
}

// Compares the emulator with the video memory; the number of cells that
// differ, the first few reported.
int Mismatches(const PtyScreen& pty, const VideoMemory& vm, int colours) {
  int bad = 0;
  for (int r = 1; r <= vm.rows(); ++r)
    for (int c = 1; c <= vm.columns(); ++c) {
      const Cell want = vm.at(c, r);
      const VTermScreenCell got = pty.CellAt(c, r);
      const int fg = want.attr & 15;
      const int bg = (want.attr >> 4) & 7;
      char32_t ch = Cp437ToUnicode(want.ch);
      // A monochrome display hides black on black, as a monochrome adapter does.
      if (ch == 0 || (colours == 0 && (want.attr & 0x77) == 0)) ch = U' ';
      const char32_t shown = got.chars[0] == 0 ? U' ' : static_cast<char32_t>(got.chars[0]);
      bool ok = shown == ch;
      if (colours == 16) {
        ok = ok && ColourIndex(got.fg, -1) == CursesColour(fg) && ColourIndex(got.bg, -1) == CursesColour(bg) &&
             got.attrs.bold == 0;
      } else if (colours == 8) {
        // Light grey on black is the terminal's default pair.
        ok = ok && ColourIndex(got.fg, 7) == CursesColour(fg & 7) && ColourIndex(got.bg, 0) == CursesColour(bg) &&
             got.attrs.bold == ((fg & 8) != 0);
      }
      if (colours > 0) ok = ok && got.attrs.blink == ((want.attr & 0x80) != 0);
      if (!ok && ++bad <= 5)
        ADD_FAILURE() << "cell " << c << "," << r << ": want char U+" << std::hex << static_cast<unsigned>(ch) << std::dec << " attr "
                      << static_cast<unsigned>(want.attr) << std::hex << ", got U+" << static_cast<unsigned>(shown) << " fg "
                      << std::dec << ColourIndex(got.fg, -2) << " bg " << ColourIndex(got.bg, -2) << " bold "
                      << got.attrs.bold << " blink " << got.attrs.blink;
    }
  return bad;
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

// The exit screen works on the terminal's own screen after handing it back:
// cleared, the cursor at column 1 row 21 with the underline shape, the two
// signals as two bells; ending the console then leaves it so.
TEST(TerminalConsole, ExitScreenLeavesAClearedScreenWithTheCursorOnRow21) {
  PtyScreen pty;
  const std::string shell_text = "$ previous shell output\r\n";
  ASSERT_EQ(write(pty.slave(), shell_text.data(), shell_text.size()), static_cast<ssize_t>(shell_text.size()));
  pty.Settle();
  ASSERT_EQ(pty.RowText(1).substr(0, 23), U"$ previous shell output");
  {
    auto console = Open(pty, "xterm-256color");
    ASSERT_TRUE(console);
    dos::Dos dos("/");
    Program program(*console, dos);
    FillPattern(console->video());
    console->PollEvent(0);
    pty.Settle();
    app::ShowExitScreen(program);
  }
  pty.Settle();
  EXPECT_FALSE(pty.alt_screen());
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(pty.RowText(r), std::u32string(80, U' ')) << "row " << r;
  EXPECT_EQ(pty.cursor().row, 20);
  EXPECT_EQ(pty.cursor().col, 0);
  EXPECT_TRUE(pty.cursor_visible());
  EXPECT_EQ(pty.cursor_shape(), VTERM_PROP_CURSORSHAPE_UNDERLINE);
  EXPECT_EQ(pty.bells(), 2);
}

TEST(TerminalConsole, TerminalSmallAtStartGetsTheMessage) {
  PtyScreen pty(20, 80);
  auto console = Open(pty, "xterm-256color");
  ASSERT_TRUE(console);
  EXPECT_EQ(console->rows(), 25);
  console->PollEvent(0);
  pty.Settle();
  std::u32string all;
  for (int r = 1; r <= 20; ++r) all += pty.RowText(r);
  EXPECT_NE(all.find(U"QUELT needs a terminal of at least 80 columns by 25 rows."), std::u32string::npos);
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

  pty.Resize(25, 80);
  raise(SIGWINCH);
  EXPECT_EQ(console->PollEvent(30), std::nullopt);
  pty.Settle();
  EXPECT_EQ(Mismatches(pty, console->video(), 16), 0);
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

// A child process that takes the terminal (its controlling terminal, so
// that Ctrl-C signals it), shows 'Q' top left and waits for keys. Between
// fork and exec the child only sets up its descriptors.
pid_t StartChildConsole(PtyScreen& pty) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    ioctl(pty.slave(), TIOCSCTTY, 0);
    close(pty.master());
    close(ready[0]);
    if (dup2(pty.slave(), 0) < 0 || dup2(pty.slave(), 1) < 0 || dup2(ready[1], 3) < 0) _exit(102);
    execl(QUELT_CONSOLE_CHILD, QUELT_CONSOLE_CHILD, static_cast<char*>(nullptr));
    _exit(103);
  }
  close(ready[1]);
  char b;
  if (child < 0 || read(ready[0], &b, 1) != 1) {
    close(ready[0]);
    return -1;
  }
  close(ready[0]);
  return child;
}

void ExpectShellModes(const PtyScreen& pty, const termios& shell, const char* when) {
  termios now{};
  tcgetattr(pty.slave(), &now);
  EXPECT_EQ(now.c_lflag, shell.c_lflag) << when;
  EXPECT_EQ(now.c_iflag, shell.c_iflag) << when;
  EXPECT_EQ(now.c_oflag, shell.c_oflag) << when;
}

// The child is ended by a signal; the terminal must come back in the modes
// it had, on the normal screen, mouse reporting off.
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
  if (sc.typed) pty.Type("\x03");
  else kill(child, sc.sig);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status)) << sc.name << " status " << status;
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), sc.sig) << sc.name;
  }
  const std::string sent = pty.Settle();
  EXPECT_FALSE(pty.alt_screen()) << sc.name;
  EXPECT_TRUE(pty.cursor_visible()) << sc.name;
  EXPECT_NE(sent.find("\x1b[?1006l\x1b[?1002l"), std::string::npos) << sc.name;
  ExpectShellModes(pty, shell, sc.name);
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminalSignals,
                         ::testing::Values(SignalCase{"SIGTERM", SIGTERM, false}, SignalCase{"SIGHUP", SIGHUP, false},
                                           SignalCase{"SIGINT", SIGINT, false}, SignalCase{"CtrlC", SIGINT, true},
                                           SignalCase{"SIGSEGV", SIGSEGV, false}, SignalCase{"SIGABRT", SIGABRT, false},
                                           SignalCase{"SIGBUS", SIGBUS, false}, SignalCase{"SIGFPE", SIGFPE, false},
                                           SignalCase{"SIGILL", SIGILL, false}),
                         [](const auto& info) { return std::string(info.param.name); });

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

TEST(TerminalConsole, HungUpTerminalEndsTheProgram) {
  int master = -1, slave = -1;
  winsize ws{25, 80, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  std::string error;
  auto console = OpenTerminalConsole(TerminalOptions{slave, slave, "xterm-256color"}, error);
  ASSERT_TRUE(console) << error;
  close(master);
  EXPECT_THROW(console->WaitEvent(), ProgramEnd);
  console.reset();
  close(slave);
}

TEST(TerminalConsole, RefusesWhatIsNotATerminal) {
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  std::string error;
  EXPECT_EQ(OpenTerminalConsole(TerminalOptions{p[0], p[1], "xterm-256color"}, error), nullptr);
  EXPECT_NE(error, "");
  close(p[0]);
  close(p[1]);
  PtyScreen pty;
  EXPECT_EQ(OpenTerminalConsole(TerminalOptions{pty.slave(), pty.slave(), "no-such-terminal-type"}, error), nullptr);
  EXPECT_NE(error.find("no-such-terminal-type"), std::string::npos);
}

}  // namespace
}  // namespace quelt::console

#endif  // QUELT_HAVE_VTERM
