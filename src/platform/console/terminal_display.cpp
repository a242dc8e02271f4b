#include "platform/console/terminal_display.h"

#include <sys/ioctl.h>

#include <algorithm>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "platform/base/message_break.h"
#include "platform/console/cp437.h"
#include "platform/console/terminal_charset.h"
#include "platform/console/terminal_restore.h"
#include "platform/base/positions.h"

// ncurses last: its macros would clash with the names above.
#define NCURSES_WIDECHAR 1
#include <ncursesw/ncurses.h>

namespace quelt::console {

namespace {

// The pen of an attribute: its colours, or on a terminal without colours
// its monochrome look in the terminal's own colours.
CellPen PenOf(std::uint8_t attr, const TerminalCaps& caps) {
  const CellLook look = LookOf(attr, caps);
  CellPen pen;
  pen.foreground = caps.colours > 0 ? look.foreground : CellPen::kDefaultColour;
  pen.background = caps.colours > 0 ? look.background : CellPen::kDefaultColour;
  pen.bold = look.bold;
  pen.blink = look.blink;
  pen.reverse = look.reverse;
  pen.underline = look.underline;
  pen.hidden = look.invisible;
  return pen;
}

// The terminal's codes for writing frames itself, where it shows UTF-8, or
// one byte a character without repeats (where the terminal library could
// repeat nothing either); nothing where the terminal library has to draw.
// The library ends each of its updates with every attribute reset, which
// costs a PC terminal some forty bytes a typed character and a vt100
// eleven. A terminal without colours is written to only where it may be
// moved about in any attribute (msgr), as the library would otherwise end
// the attributes before every move.
std::unique_ptr<FrameWriter> MakeFrameWriter(const TerminalSession& session) {
  const TerminalCaps& caps = session.caps();
  const bool single_byte = caps.charset.single_byte();
  const TerminalSession* s = &session;
  if (caps.colours == 0 && !s->Flag("msgr")) return nullptr;
  const std::string rep = s->Code("rep", 'X', 3);
  if (single_byte && !rep.empty()) return nullptr;
  FrameCodes codes;
  codes.cursor_address = [s](int col, int row) { return s->CursorAddress(col, row); };
  codes.cursor_home = s->Code("home");
  if (!s->Code("cuf", 1).empty()) codes.cursor_right = [s](int cells) { return s->Code("cuf", cells); };
  codes.colours = caps.colours > 0;
  if (codes.colours && !s->Code("setaf", 1).empty())
    codes.foreground = [s](int colour) { return s->Code("setaf", colour); };
  if (codes.colours && !s->Code("setab", 1).empty())
    codes.background = [s](int colour) { return s->Code("setab", colour); };
  // terminfo's rep sends the character as one byte before its repeat code:
  // the character goes out in UTF-8 and only the code after it is used.
  // Nothing is repeated until the terminal has shown that it repeats.
  if (caps.rep_usable && rep.size() > 1 && rep[0] == 'X' && rep.find('X', 1) == std::string::npos)
    codes.repeat = [s](int times) { return s->Code("rep", 'X', times + 1).substr(1); };
  codes.reset = s->strings().attributes_off;
  codes.bold.on = s->Code("bold");
  codes.blink.on = s->Code("blink");
  codes.reverse.on = s->Code("rev");
  // Standout ends reverse video where standout is reverse video.
  if (!codes.reverse.on.empty() && s->Code("smso") == codes.reverse.on) codes.reverse.off = s->Code("rmso");
  codes.underline = {s->Code("smul"), s->Code("rmul")};
  // The alternate set's codes even where no glyph uses it (UTF-8): the
  // writer then knows the set stays off, and leaves out the part of the
  // reset that switches it off.
  codes.alternate_on = s->Code("smacs");
  codes.alternate_off = s->Code("rmacs");
  const bool alternate_set = !codes.alternate_on.empty() && !codes.alternate_off.empty();
  if (s->Flag("bce")) codes.erase_to_line_end = s->Code("el");
  codes.last_column_safe = !s->Flag("am") || s->Flag("xenl");
  if (!FrameWriter::Usable(codes)) return nullptr;
  GlyphTable glyphs =
      single_byte ? SingleByteGlyphTable(caps.charset, s->Code("acsc"), alternate_set) : Utf8GlyphTable();
  return std::make_unique<FrameWriter>(std::move(codes), std::move(glyphs),
                                       [caps](std::uint8_t attr) { return PenOf(attr, caps); });
}

}  // namespace

TerminalDisplay::TerminalDisplay(TerminalSession& session, const VideoMemory& video)
    : session_(session), video_(video), drawn_(video.rows()), writer_(MakeFrameWriter(session)) {
  // The library draws only its clear and the too-small message, in the
  // terminal's default colours: so it clears with the terminal's clear
  // even where the terminal does not erase in the current colours.
  if (writer_ && session.caps().colours > 0) use_default_colors();
}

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
    if (!too_small_shown_) {
      HandToLibrary();
      ShowTooSmall();
    }
    return;
  }
  const bool visible = cs.shape != CursorShape::Hidden && video_.Contains(cs.col, cs.row);
  if (writer_) {
    PresentWritten(cs, visible);
  } else {
    const int rows = video_.rows();
    for (int r = 1; r <= rows; ++r)
      for (int c = 1; c <= VideoMemory::kColumns; ++c) {
        const Cell cell = video_.at(c, r);
        if (!full_redraw_ && cell == drawn_.at(c, r)) continue;
        DrawCell(c, r, cell);
        drawn_.at(c, r) = cell;
      }
    full_redraw_ = false;
    if (visible) wmove(stdscr, cs.row - 1, cs.col - 1);
    wnoutrefresh(stdscr);
    doupdate();
  }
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

// A whole new picture starts with the terminal library's clear, which also
// takes the terminal over at the start and back after it was handed back;
// the cells follow.
void TerminalDisplay::PresentWritten(const CursorState& cs, bool visible) {
  std::string out;
  if (full_redraw_) {
    HandToLibrary();
    werase(stdscr);
    wnoutrefresh(stdscr);
    doupdate();
    writer_->TerminalReset(1, 1);  // the library leaves the cursor where stdscr's is
    if (!repeat_asked_ && writer_->has_repeat_code()) {
      repeat_asked_ = true;
      if (AskWhetherTerminalRepeats()) HoldBackground();
    }
  }
  if (hold_until_ && std::chrono::steady_clock::now() >= *hold_until_) ReleaseBackground();
  out += writer_->Frame(video_, drawn_, full_redraw_);
  full_redraw_ = false;
  if (visible) out += writer_->MoveTo(cs.col, cs.row);
  if (!out.empty()) session_.Send(out);
}

// Many terminals that take xterm's type repeat ASCII only (tmux), or
// nothing (pyte): on the cleared screen, under the frame that follows, a
// letter repeated once, the cursor's place asked, a shaded block repeated
// once and the place asked again. Nothing waits for the answers: frames go
// out without repeats until they have come, and the input hands them over
// whenever they do, each byte in its own time among the keys. True when
// asked.
bool TerminalDisplay::AskWhetherTerminalRepeats() {
  const std::string ask = session_.Code("u7");
  const std::string repeat_once = session_.Code("rep", 'X', 2);
  if (ask.empty() || repeat_once.size() < 2) return false;
  const std::string repeat = repeat_once.substr(1);
  // The cells the question wrote are erased again: the frame may leave
  // them for later (the background), and the cleared screen is what it
  // takes the terminal to show there.
  const std::string erase = session_.Code("el");
  const std::string at = session_.CursorAddress(1, kRepeatQuestionRow);
  session_.Send(at + "X" + repeat + ask + "\xe2\x96\x93" + repeat + ask + at + (erase.empty() ? "    " : erase));
  writer_->TerminalReset();  // the cursor moved, the pen stays
  answers_awaited_ = 2;
  return true;
}

// Only a background worth repeating: it fills at least half the screen,
// and is no blank (the cleared terminal shows blanks, and erases them).
void TerminalDisplay::HoldBackground() {
  std::map<std::pair<std::uint8_t, std::uint8_t>, int> counts;
  std::pair<std::uint8_t, std::uint8_t> most{' ', 7};
  for (const Cell& cell : video_.cells()) {
    const auto key = std::make_pair(cell.ch, cell.attr);
    if (++counts[key] > counts[most]) most = key;
  }
  const Cell background{most.first, most.second};
  const bool blank = background.ch == ' ' || background.ch == 0 || background.ch == 255;
  if (blank || counts[most] * 2 < CountOf(video_.cells())) return;
  writer_->Hold(background);
  hold_until_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBackgroundWaitMs);
}

void TerminalDisplay::ReleaseBackground() {
  writer_->Hold(std::nullopt);
  hold_until_.reset();
}

std::optional<int> TerminalDisplay::MsUntilHeldCellsDue() const {
  // A terminal too small or handed back draws nothing: the held cells wait
  // for the next frame there is.
  if (!hold_until_ || too_small_ || session_.suspended()) return std::nullopt;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*hold_until_ - std::chrono::steady_clock::now());
  return std::max<int>(0, static_cast<int>(left.count()));
}

// The first answer's column is 3 where the letter was repeated, 2 where it
// was not; the second is two columns on where the block was repeated too.
void TerminalDisplay::CursorReported(const CursorReport& report) {
  if (answers_awaited_ == 0 || report.row != kRepeatQuestionRow || !writer_) return;
  if (--answers_awaited_ == 1) {
    first_answer_col_ = report.col;
    return;
  }
  const bool ascii = first_answer_col_ == 3;
  writer_->SetRepeats(ascii, ascii && report.col == first_answer_col_ + 2);
  ReleaseBackground();
}

void TerminalDisplay::HandToLibrary() {
  if (!writer_) return;
  if (const std::string defaults = writer_->ToDefaults(); !defaults.empty()) session_.Send(defaults);
  writer_->TerminalReset();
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
  // Pair 0, the terminal's own colours, on a terminal without colour; kept a
  // short throughout, as the terminal library takes it.
  const short pair = caps.colours > 0 ? look.pair : short{0};
  cchar_t cc;
  setcchar(&cc, text, a, pair, nullptr);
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
  if (writer_) writer_->Forget();
  clearok(curscr, TRUE);
  full_redraw_ = true;
  shown_visible_.reset();
  shown_shape_.reset();
}

void TerminalDisplay::ShowTooSmall() {
  werase(stdscr);
  const std::string message[] = {
      "QUELT needs a terminal of at least " + SizeText(VideoMemory::kColumns, video_.rows()) + ".",
      "This one has " + SizeText(COLS, LINES) + ".",
      "Please make it larger.",
  };
  // Each sentence broken between words to the width there is; the last
  // column stays free, as writing the bottom-right cell would scroll.
  std::vector<std::string> shown_lines;
  for (const std::string& sentence : message) {
    const std::string broken = text::BreakBetweenWords(sentence, std::max(1, COLS - 1));
    for (std::string_view line : text::MessageLines(broken)) shown_lines.emplace_back(line);
  }
  const int top = std::max(0, (LINES - CountOf(shown_lines)) / 2);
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
