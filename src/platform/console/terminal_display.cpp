#include "platform/console/terminal_display.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/console/terminal_restore.h"
#include "platform/base/message_break.h"

// ncurses last: its macros would clash with the names above.
#define NCURSES_WIDECHAR 1
#include <ncursesw/ncurses.h>

namespace quelt::console {

TerminalDisplay::TerminalDisplay(TerminalSession& session, const VideoMemory& video)
    : session_(session), video_(video), drawn_(video.rows()) {}

// Only the cells that changed since the last time, and ncurses sends only
// what differs on the terminal.
void TerminalDisplay::Present(const CursorState& cs) {
  if (session_.suspended()) return;
  session_.Select();
  if (terminal_restore::TakeRedraw()) {
    // Taken back after a stop: the terminal shows the cursor, whatever the
    // terminal library and this display last sent.
    curs_set(1);
    ForgetShown();
  }
  if (terminal_restore::TakeResize()) CheckSize();
  if (too_small_) {
    if (!too_small_shown_) ShowTooSmall();
    return;
  }
  const int rows = video_.rows();
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= VideoMemory::kColumns; ++c) {
      const Cell cell = video_.at(c, r);
      if (!full_redraw_ && cell == drawn_.at(c, r)) continue;
      DrawCell(c, r, cell);
      drawn_.at(c, r) = cell;
    }
  full_redraw_ = false;
  const bool visible = cs.shape != CursorShape::Hidden && video_.Contains(cs.col, cs.row);
  if (visible) wmove(stdscr, cs.row - 1, cs.col - 1);
  wnoutrefresh(stdscr);
  doupdate();
  if (!shown_visible_ || *shown_visible_ != visible) {
    curs_set(visible ? 1 : 0);
    shown_visible_ = visible;
    shown_shape_.reset();  // showing the cursor may reset its shape (the Linux console does)
  }
  if (visible && shown_shape_ != cs.shape) {
    session_.Send(CursorShapeCode(session_.caps().cursor_codes, cs.shape));
    shown_shape_ = cs.shape;
  }
}

void TerminalDisplay::DrawCell(int col, int row, Cell cell) {
  const TerminalCaps& caps = session_.caps();
  const CellLook look = LookOf(cell.attr, caps);
  const Glyph& glyph = caps.charset.glyphs[cell.ch];
  char32_t ch = glyph.ch;
  if (ch == 0 || look.invisible) ch = U' ';
  wchar_t text[2] = {static_cast<wchar_t>(ch), L'\0'};
  attr_t a = A_NORMAL;
  if (glyph.alternate && !look.invisible) a |= A_ALTCHARSET;
  if (look.bold) a |= A_BOLD;
  if (look.blink) a |= A_BLINK;
  if (look.reverse) a |= A_REVERSE;
  if (look.underline) a |= A_UNDERLINE;
  cchar_t cc;
  setcchar(&cc, text, a, caps.colours > 0 ? look.pair : 0, nullptr);
  mvwadd_wch(stdscr, row - 1, col - 1, &cc);
}

void TerminalDisplay::CheckSize() {
  winsize ws{};
  int height = LINES;
  int width = COLS;
  if (ioctl(session_.out_fd(), TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    height = ws.ws_row;
    width = ws.ws_col;
  }
  if (height != LINES || width != COLS) resize_term(height, width);
  const bool small = width < VideoMemory::kColumns || height < video_.rows();
  too_small_shown_ = false;  // the message names the size, and breaks its lines to it
  too_small_ = small;
  clearok(curscr, TRUE);
  werase(stdscr);
  full_redraw_ = true;
  shown_visible_.reset();
}

void TerminalDisplay::ForgetShown() {
  clearok(curscr, TRUE);
  full_redraw_ = true;
  shown_visible_.reset();
  shown_shape_.reset();
}

void TerminalDisplay::ShowTooSmall() {
  werase(stdscr);
  const std::string message[] = {
      "QUELT needs a terminal of at least " + std::to_string(VideoMemory::kColumns) + " columns by " +
          std::to_string(video_.rows()) + " rows.",
      "This one has " + std::to_string(COLS) + " columns by " + std::to_string(LINES) + " rows.",
      "Please make it larger.",
  };
  // Each sentence broken between words to the width there is; the last
  // column stays free, as writing the bottom-right cell would scroll.
  std::vector<std::string> shown_lines;
  for (const std::string& sentence : message) {
    const std::string broken = text::BreakBetweenWords(sentence, std::max(1, COLS - 1));
    for (std::string_view line : text::MessageLines(broken)) shown_lines.emplace_back(line);
  }
  const int top = std::max(0, (LINES - static_cast<int>(shown_lines.size())) / 2);
  for (std::size_t i = 0; i < shown_lines.size() && top + static_cast<int>(i) < LINES; ++i) {
    const int col = std::max(0, (COLS - static_cast<int>(shown_lines[i].size())) / 2);
    mvwaddstr(stdscr, top + static_cast<int>(i), col, shown_lines[i].c_str());
  }
  wnoutrefresh(stdscr);
  doupdate();
  curs_set(0);
  shown_visible_ = false;
  too_small_shown_ = true;
}

void TerminalDisplay::ShowCursorNow(const CursorState& c) const {
  const TerminalStrings& strings = session_.strings();
  std::string s = session_.CursorAddress(c.col, c.row);
  if (c.shape == CursorShape::Hidden) {
    s += strings.cursor_hide;
  } else {
    s += strings.cursor_show;
    // On the shell's terminal the underline, DOS's normal cursor, is the
    // terminal's own default shape: nothing of ours stays after the exit.
    s += c.shape == CursorShape::Underline ? CursorShapeResetCode(session_.caps().cursor_codes)
                                           : CursorShapeCode(session_.caps().cursor_codes, c.shape);
  }
  session_.Send(s);
}

void TerminalDisplay::ClearNow() const { session_.Send(session_.strings().clear); }

void TerminalDisplay::ShowLinesNow(std::string_view lines) const {
  std::string shown = "\r\n";
  for (std::string_view piece : text::MessageLines(lines))
    shown += EncodeForTerminal(session_.caps().charset, piece) + "\r\n";
  session_.Send(shown);
}

}  // namespace quelt::console
