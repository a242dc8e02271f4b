// The exit screen on a real terminal back end over a pseudo-terminal, read
// through a terminal emulator (libvterm).
#ifdef QUELT_HAVE_VTERM

#include "app/exit_screen.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console/pty_screen.h"
#include "platform/console/terminal_console.h"
#include "platform/dos/dos.h"
#include "program/program.h"

namespace quelt {
namespace {

using console::testing::PtyScreen;

// The exit screen works on the terminal's own screen after handing it back:
// cleared, the cursor at column 1 row 21 in the terminal's own default shape
// (DOS's normal underline cursor is the terminal's normal cursor), the two
// signals as two bells; ending the console then leaves it so.
TEST(ExitScreenOnTheTerminal, LeavesAClearedScreenWithTheCursorOnRow21) {
  PtyScreen pty;
  const std::string shell_text = "$ previous shell output\r\n";
  ASSERT_EQ(write(pty.slave(), shell_text.data(), shell_text.size()), static_cast<ssize_t>(shell_text.size()));
  pty.Settle();
  ASSERT_EQ(pty.RowText(1).substr(0, 23), U"$ previous shell output");
  {
    auto opened = console::OpenTerminalConsole(console::TerminalOptions{pty.slave(), pty.slave(), "xterm-256color"});
    ASSERT_TRUE(opened) << opened.error();
    auto console = std::move(opened).value();
    dos::Dos dos("/");
    Program program(*console, dos);
    // Something of the program's on the screen, for the exit to clear.
    for (int r = 1; r <= console->video().rows(); ++r)
      for (int c = 1; c <= console->video().columns(); ++c) console->video().at(c, r) = console::Cell{'#', 31};
    console->PollEvent(0);
    pty.Settle();
    app::ShowExitScreen(program);
  }
  const std::string exit_bytes = pty.Settle();
  EXPECT_FALSE(pty.alt_screen());
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(pty.RowText(r), std::u32string(80, U' ')) << "row " << r;
  EXPECT_EQ(pty.cursor().row, 20);
  EXPECT_EQ(pty.cursor().col, 0);
  EXPECT_TRUE(pty.cursor_visible());
  // The last cursor style sent is the reset (DECSCUSR 0), never a blinking
  // underline left behind; libvterm's default shape is the block.
  // Each "ESC [ digits SP q" sent, by its digits.
  std::vector<std::string> styles;
  for (std::size_t at = exit_bytes.find("\x1b["); at != std::string::npos; at = exit_bytes.find("\x1b[", at + 1)) {
    std::size_t end = at + 2;
    while (end < exit_bytes.size() && exit_bytes[end] >= '0' && exit_bytes[end] <= '9') ++end;
    if (exit_bytes.compare(end, 2, " q") == 0) styles.push_back(exit_bytes.substr(at + 2, end - at - 2));
  }
  ASSERT_FALSE(styles.empty());
  EXPECT_EQ(styles.back(), "0");
  EXPECT_EQ(std::count(styles.begin(), styles.end(), "3"), 0);
  EXPECT_EQ(pty.cursor_shape(), VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_EQ(pty.bells(), 2);
}

}  // namespace
}  // namespace quelt

#endif  // QUELT_HAVE_VTERM
