// The character set and the monochrome and eight-colour looks on a
// pseudo-terminal, checked by what an independent terminal emulator
// (libvterm) shows, and by the bytes sent.
#ifdef QUELT_HAVE_VTERM

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/console/cp437.h"
#include "platform/console/terminal_caps.h"
#include "platform/console/terminal_console.h"
#include "pty_screen.h"

namespace quelt::console {
namespace {

using testing::PtyScreen;

// Sets environment variables for one test (nullptr: unset) and puts them,
// and the locale, back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(std::initializer_list<std::pair<const char*, const char*>> vars) {
    locale_ = std::setlocale(LC_CTYPE, nullptr);
    for (const auto& [name, value] : vars) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    }
  }
  ~ScopedEnv() {
    for (const auto& [name, value] : saved_) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    std::setlocale(LC_CTYPE, locale_.c_str());
  }

 private:
  std::string locale_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::unique_ptr<Console> Open(PtyScreen& pty, const std::string& term) {
  auto c = OpenTerminalConsole(TerminalOptions{pty.slave(), pty.slave(), term});
  EXPECT_TRUE(c) << c.error();
  return c ? std::move(c).value() : nullptr;
}

void Put(VideoMemory& vm, int col, int row, std::string_view text, std::uint8_t attr = 0x17) {
  for (unsigned char ch : text) vm.at(col++, row) = Cell{ch, attr};
}

// A frame of each line style: top-left, top, top-right, side, bottom-left, bottom-right.
struct FrameStyle {
  const char* codes;
};
constexpr FrameStyle kFrames[] = {
    {"\xda\xc4\xbf\xb3\xc0\xd9"}, {"\xc9\xcd\xbb\xba\xc8\xbc"}, {"\xd5\xcd\xb8\xb3\xd4\xbe"}};

void DrawFrame(VideoMemory& vm, int c1, int r1, int c2, int r2, const char* k) {
  auto code = [&](int i) { return static_cast<std::uint8_t>(k[i]); };
  for (int c = c1 + 1; c < c2; ++c) vm.at(c, r1) = vm.at(c, r2) = Cell{code(1), 0x17};
  for (int r = r1 + 1; r < r2; ++r) vm.at(c1, r) = vm.at(c2, r) = Cell{code(3), 0x17};
  vm.at(c1, r1) = Cell{code(0), 0x17};
  vm.at(c2, r1) = Cell{code(2), 0x17};
  vm.at(c1, r2) = Cell{code(4), 0x17};
  vm.at(c2, r2) = Cell{code(5), 0x17};
}

struct NonUtf8Case {
  const char* name;
  const char* term;
  const char* lc_all;
  const char* charset;  // QUELT_CHARSET
  bool latin1;
  friend std::ostream& operator<<(std::ostream& os, const NonUtf8Case& c) { return os << c.name; }
};

class NonUtf8Screen : public ::testing::TestWithParam<NonUtf8Case> {};

// Every line style comes out as the emulator's line-drawing characters (the
// double lines as single ones), never as the letters of the alternate
// character set nor as stray bytes.
TEST_P(NonUtf8Screen, FrameCornersAndEdgesAreLineDrawing) {
  const NonUtf8Case& p = GetParam();
  ScopedEnv env{{"LC_ALL", p.lc_all}, {"QUELT_CHARSET", p.charset}};
  PtyScreen pty(25, 80, false);
  auto console = Open(pty, p.term);
  ASSERT_TRUE(console);
  VideoMemory& vm = console->video();
  for (int i = 0; i < 3; ++i) DrawFrame(vm, 1 + i * 20, 1, 12 + i * 20, 6, kFrames[i].codes);
  // Not up to the last column: libvterm drops a line-drawing character
  // that a repeat code (REP, which xterm's entry has) carries into it.
  for (int c = 1; c <= 70; ++c) vm.at(c, 10) = Cell{178, 7};
  Put(vm, 1, 12, "Start Program");
  Put(vm, 1, 14,
      "caf\x82 \x9c"
      "5");  // café £5
  console->PollEvent(0);
  const std::string sent = pty.Settle();
  EXPECT_EQ(sent.find("\xe2\x94"), std::string::npos) << "UTF-8 line drawing sent";
  for (int i = 0; i < 3; ++i) {
    const int c1 = 1 + i * 20, c2 = 12 + i * 20;
    const std::u32string top = pty.RowText(1).substr(static_cast<std::size_t>(c1 - 1), 12);
    const std::u32string bottom = pty.RowText(6).substr(static_cast<std::size_t>(c1 - 1), 12);
    EXPECT_EQ(top, U"┌" + std::u32string(10, U'─') + U"┐") << "style " << i;
    EXPECT_EQ(bottom, U"└" + std::u32string(10, U'─') + U"┘") << "style " << i;
    for (int r = 2; r <= 5; ++r) {
      EXPECT_EQ(pty.CellAt(c1, r).chars[0], U'│') << "style " << i << " row " << r;
      EXPECT_EQ(pty.CellAt(c2, r).chars[0], U'│') << "style " << i << " row " << r;
    }
  }
  EXPECT_EQ(pty.RowText(10), std::u32string(70, U'▒') + std::u32string(10, U' '));
  EXPECT_EQ(pty.RowText(12).substr(0, 13), U"Start Program");
  // Latin-1 has é and £ (sent as its bytes: the emulator shows no Latin-1
  // without UTF-8); ASCII shows é as the fallback and £ through the
  // alternate character set.
  if (p.latin1)
    EXPECT_NE(sent.find("caf\xe9 \xa3"
                        "5"),
              std::string::npos);
  else
    EXPECT_EQ(pty.RowText(14).substr(0, 7), U"caf? £5");
}

INSTANTIATE_TEST_SUITE_P(Terms, NonUtf8Screen,
                         ::testing::Values(NonUtf8Case{"vt100_in_the_C_locale", "vt100", "C", nullptr, false},
                                           NonUtf8Case{"vt220_in_the_C_locale", "vt220", "C", nullptr, false},
                                           NonUtf8Case{"xterm_latin1", "xterm-256color", "C.UTF-8", "latin1", true},
                                           NonUtf8Case{"tmux_ascii", "tmux-256color", "C.UTF-8", "ascii", false},
                                           NonUtf8Case{"linux_latin1", "linux", "C", "latin1", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// In CP437 mode the codes go out as they are and typed bytes come back as
// the same codes; in Latin-1 mode é goes out and comes back as 0xE9.
TEST(TerminalCharset, Cp437AndLatin1BytesOutAndIn) {
  struct Case {
    const char* term;
    const char* charset;
    std::string shown;  // the bytes for CP437 "\x82\xb2" (é▓)
    std::string typed;
    std::vector<int> codes;
  };
  for (const Case& c : {Case{"pcansi-25", nullptr, "\x82\xb2", "\xb0\x82\xe1", {0xB0, 0x82, 0xE1}},
                        Case{"ansi.sys", nullptr, "\x82\xb2", "\xdb", {0xDB}},
                        Case{"xterm-256color", "cp437", "\x82\xb2", "\xb0", {0xB0}},
                        Case{"xterm-256color", "latin1", "\xe9", "\xe9\xb0", {0x82, 248}}}) {
    ScopedEnv env{{"LC_ALL", "C.UTF-8"}, {"QUELT_CHARSET", c.charset}};
    PtyScreen pty(25, 80, false);
    auto console = Open(pty, c.term);
    ASSERT_TRUE(console);
    Put(console->video(), 5, 5, "\x82\xb2", 7);
    console->PollEvent(0);
    const std::string sent = pty.Settle();
    EXPECT_NE(sent.find(c.shown), std::string::npos) << c.term << " " << (c.charset ? c.charset : "");
    EXPECT_EQ(sent.find("\xc3\xa9"), std::string::npos) << "é sent as UTF-8";
    EXPECT_EQ(sent.find("\xe2\x96\x93"), std::string::npos) << "▓ sent as UTF-8";
    pty.Type(c.typed);
    for (int code : c.codes) EXPECT_EQ(console->WaitEvent(), Event::KeyCode(code)) << c.term;
  }
}

TEST(TerminalCharset, AnUnknownCharsetNameIsRefusedBeforeTheTerminalIsTouched) {
  ScopedEnv env{{"QUELT_CHARSET", "koi8-r"}};
  PtyScreen pty;
  termios before{};
  tcgetattr(pty.slave(), &before);
  auto console = OpenTerminalConsole(TerminalOptions{pty.slave(), pty.slave(), "xterm-256color"});
  ASSERT_FALSE(console);
  const std::string& error = console.error();
  EXPECT_NE(error.find("QUELT_CHARSET"), std::string::npos) << error;
  EXPECT_NE(error.find("koi8-r"), std::string::npos) << error;
  EXPECT_EQ(pty.Settle(), "");
  termios after{};
  tcgetattr(pty.slave(), &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
}

// Monochrome and eight-colour terminals: every attribute byte over the
// screen, compared cell by cell with what the emulator shows.
struct LookCase {
  const char* term;
  int colours;
  friend std::ostream& operator<<(std::ostream& os, const LookCase& c) { return os << c.term; }
};

int Indexed(const VTermColor& c, int default_index) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return default_index;
  if (VTERM_COLOR_IS_INDEXED(&c)) return c.indexed.idx;
  return -1;
}

class TerminalLooks : public ::testing::TestWithParam<LookCase> {};

TEST_P(TerminalLooks, EveryAttributeFollowsTheRulesOfItsDepth) {
  ScopedEnv env{{"LC_ALL", "C.UTF-8"}, {"QUELT_CHARSET", nullptr}};
  PtyScreen pty;
  auto console = Open(pty, GetParam().term);
  ASSERT_TRUE(console);
  EXPECT_EQ(console->colour(), GetParam().colours > 0);
  VideoMemory& vm = console->video();
  for (int a = 0; a < 256; ++a) vm.at(a % 80 + 1, a / 80 + 1) = Cell{'X', static_cast<std::uint8_t>(a)};
  console->PollEvent(0);
  pty.Settle();
  int bad = 0;
  for (int a = 0; a < 256; ++a) {
    const VTermScreenCell got = pty.CellAt(a % 80 + 1, a / 80 + 1);
    const int fg = a & 15, bg = (a >> 4) & 7;
    const bool blink = (a & 0x80) != 0;
    bool ok = got.attrs.blink == blink && got.attrs.bold == ((fg & 8) != 0);
    if (GetParam().colours == 0) {
      const bool hidden = bg == 0 && (fg & 7) == 0;
      ok = ok && got.chars[0] == (hidden ? U' ' : U'X') && got.attrs.reverse == (bg == 7) &&
           got.attrs.underline == (bg == 0 && (fg & 7) == 1);
    } else {
      ok = ok && got.chars[0] == U'X' && Indexed(got.fg, 7) == CursesColour(fg & 7) &&
           Indexed(got.bg, 0) == CursesColour(bg) && !got.attrs.reverse;
    }
    if (!ok && ++bad <= 5)
      ADD_FAILURE() << "attribute " << a << ": char U+" << std::hex << got.chars[0] << std::dec << " fg "
                    << Indexed(got.fg, -2) << " bg " << Indexed(got.bg, -2) << " bold " << got.attrs.bold << " blink "
                    << got.attrs.blink << " reverse " << got.attrs.reverse << " underline " << got.attrs.underline;
  }
  EXPECT_EQ(bad, 0);
}

INSTANTIATE_TEST_SUITE_P(Terms, TerminalLooks,
                         ::testing::Values(LookCase{"vt100", 0}, LookCase{"vt220", 0}, LookCase{"xterm", 8},
                                           LookCase{"linux", 8}),
                         [](const auto& info) { return std::string(info.param.term); });

// The main menu's rows on a monochrome terminal: the highlighted row
// (bright white on light grey) is in reverse video, the others (green on
// blue) and their hotkey letters are not, so the bar is seen.
TEST(TerminalLooks, TheHighlightedMenuRowStandsOutOnAMonochromeTerminal) {
  ScopedEnv env{{"LC_ALL", "C.UTF-8"}, {"QUELT_CHARSET", nullptr}};
  PtyScreen pty;
  auto console = Open(pty, "vt100");
  ASSERT_TRUE(console);
  VideoMemory& vm = console->video();
  Put(vm, 28, 10, " Start Program          ", 127);
  Put(vm, 28, 11, " Instructions           ", 18);
  vm.at(29, 10).attr = 30;  // the hotkey letters
  vm.at(29, 11).attr = 31;
  console->PollEvent(0);
  pty.Settle();
  for (int c = 30; c <= 51; ++c) {
    EXPECT_TRUE(pty.CellAt(c, 10).attrs.reverse) << "column " << c;
    EXPECT_FALSE(pty.CellAt(c, 11).attrs.reverse) << "column " << c;
  }
  EXPECT_FALSE(pty.CellAt(29, 11).attrs.reverse);
  EXPECT_TRUE(pty.CellAt(29, 11).attrs.bold);
}

}  // namespace
}  // namespace quelt::console

#endif
