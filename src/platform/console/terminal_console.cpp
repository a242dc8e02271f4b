#include "platform/console/terminal_console.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/charset_choice.h"
#include "platform/console/key_decoder.h"
#include "platform/console/key_table.h"
#include "platform/console/terminal_caps.h"
#include "platform/console/terminal_restore.h"
#include "platform/io/fd_io.h"
#include "platform/program_end.h"
#include "platform/text/message_break.h"

// ncurses and terminfo last: their macros (bell, lines, clear_screen, ...)
// would clash with the names above.
#define NCURSES_WIDECHAR 1
#include <ncursesw/ncurses.h>
#include <term.h>

namespace quelt::console {

namespace {

// The rows of a PC's text screen: the least the program draws on.
constexpr int kMinRows = 25;

// A capability string as bytes to send, padding removed; empty if absent.
std::string Expanded(const char* s) {
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  static std::string* sink;
  std::string out;
  sink = &out;
  tputs(s, 1, [](int c) { sink->push_back(static_cast<char>(c)); return c; });
  return out;
}

std::string Cap(const char* name) { return Expanded(tigetstr(name)); }

bool HasCap(const char* name) {
  char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

// The terminal strings the console sends itself, outside ncurses' drawing.
struct TerminalStrings {
  std::string clear;
  std::string cursor_hide;
  std::string cursor_show;
  std::string beep_code;
  std::string restore;  // everything that hands the terminal back at once
};


class TerminalConsole final : public Console {
 public:
  TerminalConsole(int rows, SCREEN* screen, FILE* in, FILE* out, int wake_read, int wake_write, TerminalCaps caps,
                  TerminalStrings strings, KeyTable keys, int escape_delay_ms)
      : Console(rows),
        screen_(screen),
        in_(in),
        out_(out),
        in_fd_(fileno(in)),
        out_fd_(fileno(out)),
        wake_read_(wake_read),
        wake_write_(wake_write),
        caps_(caps),
        strings_(std::move(strings)),
        decoder_(std::move(keys), escape_delay_ms),
        drawn_(rows),
        start_(std::chrono::steady_clock::now()) {
    if (caps_.charset.single_byte()) decoder_.ReadHighBytesAs(caps_.charset.typed);
    CheckSize();
  }

  ~TerminalConsole() override {
    if (!suspended_) Suspend();
    terminal_restore::Uninstall();
    delscreen(screen_);
    std::fclose(in_);
    std::fclose(out_);
    close(wake_read_);
    close(wake_write_);
  }

  bool colour() const override { return caps_.colours > 0; }
  bool mouse_present() const override { return caps_.mouse; }

  Event WaitEvent() override { return *ReadEvent(std::nullopt); }
  std::optional<Event> PollEvent(int timeout_ms) override {
    return ReadEvent(NowMs() + static_cast<std::uint64_t>(std::max(0, timeout_ms)));
  }

  void Play(std::span<const Tone> tones, SoundKind kind) override {
    Present();
    if (caps_.linux_console) {
      for (const Tone& t : tones) {
        if (t.hz > 0 && t.ms > 0) Send(LinuxToneCode(t));
        SleepFor(t.ms);
      }
      Send(kLinuxToneReset);
      return;
    }
    int total = 0;
    for (const Tone& t : tones) total += std::max(0, t.ms);
    if (kind == SoundKind::Attention && !tones.empty()) Send(strings_.beep_code);
    SleepFor(total);
  }

  void Wait(int ms) override {
    Present();
    SleepFor(ms);
  }

  std::uint64_t NowMs() override {
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
  }

  void Suspend() override {
    if (suspended_) return;
    set_term(screen_);
    std::string off;
    if (caps_.mouse) off += kMouseOff;
    off += CursorShapeResetCode(caps_.cursor_codes);
    if (caps_.linux_console) off += kLinuxToneReset;
    Send(off);
    curs_set(1);
    endwin();
    terminal_restore::SetTaken(false);
    suspended_ = true;
  }

  void Resume() override {
    if (!suspended_) return;
    set_term(screen_);
    suspended_ = false;
    terminal_restore::SetTaken(true);
    reset_prog_mode();
    if (caps_.mouse) Send(kMouseOn);
    clearok(curscr, TRUE);
    full_redraw_ = true;
    shown_visible_.reset();
    shown_shape_.reset();
    CheckSize();
    Present();
  }

  // On the handed-back terminal: the line goes under whatever a child program
  // printed there, and one key (with the rest of its escape sequence) is read
  // with echo and line editing off, then the terminal is left as it was.
  void ShowLineAndWaitForKey(std::string_view line) override {
    if (!suspended_) {
      Console::ShowLineAndWaitForKey(line);
      return;
    }
    std::string shown = "\r\n";
    for (std::string_view piece : text::MessageLines(line)) shown += EncodeForTerminal(caps_.charset, piece) + "\r\n";
    Send(shown);
    termios saved{};
    const bool have_tty = tcgetattr(in_fd_, &saved) == 0;
    if (have_tty) {
      termios raw = saved;
      raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      tcsetattr(in_fd_, TCSANOW, &raw);
    }
    bool ended = !ReadOneKeyRaw();
    if (have_tty) tcsetattr(in_fd_, TCSANOW, &saved);
    if (ended) InputEnded();
  }

  // Keys waiting in the terminal and bytes read but not yet decoded.
  void DiscardTypeAhead() override {
    tcflush(in_fd_, TCIFLUSH);
    decoder_.Discard();
  }

 protected:
  // While the terminal is handed back, the cursor and the clearing act on the
  // terminal's own screen at once.
  void CursorChanged() override {
    if (!suspended_) return;
    const CursorState& c = cursor();
    std::string s = Expanded(tiparm(cursor_address, c.row - 1, c.col - 1));
    if (c.shape == CursorShape::Hidden) {
      s += strings_.cursor_hide;
    } else {
      s += strings_.cursor_show;
      s += CursorShapeCode(caps_.cursor_codes, c.shape);
    }
    Send(s);
  }

  void ScreenCleared() override {
    if (suspended_) Send(strings_.clear);
  }

 private:
  void Send(std::string_view bytes) { io::WriteAll(out_fd_, bytes); }

  // Shows the video memory: only the cells that changed since the last time,
  // and ncurses sends only what differs on the terminal.
  void Present() {
    if (suspended_) return;
    set_term(screen_);
    if (terminal_restore::TakeRedraw()) clearok(curscr, TRUE);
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
    const CursorState& cs = cursor();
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
      Send(CursorShapeCode(caps_.cursor_codes, cs.shape));
      shown_shape_ = cs.shape;
    }
  }

  void DrawCell(int col, int row, Cell cell) {
    const CellLook look = LookOf(cell.attr, caps_);
    const Glyph& glyph = caps_.charset.glyphs[cell.ch];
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
    setcchar(&cc, text, a, caps_.colours > 0 ? look.pair : 0, nullptr);
    mvwadd_wch(stdscr, row - 1, col - 1, &cc);
  }

  // Reads the terminal's size; a terminal too small for the video memory
  // gets a message instead of a cut screen until it is large enough again.
  void CheckSize() {
    winsize ws{};
    int height = LINES;
    int width = COLS;
    if (ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
      height = ws.ws_row;
      width = ws.ws_col;
    }
    if (height != LINES || width != COLS) resize_term(height, width);
    const bool small = width < VideoMemory::kColumns || height < video_.rows();
    if (small != too_small_ || !small) too_small_shown_ = false;
    too_small_ = small;
    clearok(curscr, TRUE);
    werase(stdscr);
    full_redraw_ = true;
    shown_visible_.reset();
  }

  void ShowTooSmall() {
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

  // Mouse events must land on the screen the program knows: a press
  // outside is dropped, motion and releases are held to its edge.
  std::optional<Event> Accept(Event e) const {
    if (too_small_) return std::nullopt;
    if (e.kind == Event::Kind::Key) return e;
    if (e.kind == Event::Kind::MousePress && !video_.Contains(e.col, e.row)) return std::nullopt;
    e.col = std::clamp(e.col, 1, VideoMemory::kColumns);
    e.row = std::clamp(e.row, 1, video_.rows());
    return e;
  }

  // A partial escape sequence is given up only when nothing more is
  // readable and no byte has come for the escape delay: bytes that waited in
  // the terminal while a screen was busy are always read first, so a
  // sequence cut by a read or split across packets is never taken for ESC
  // and text.
  std::optional<Event> ReadEvent(std::optional<std::uint64_t> deadline) {
    Present();
    for (;;) {
      if (auto e = NextAccepted()) return e;
      const std::uint64_t now = NowMs();
      int wait = -1;
      if (deadline) wait = *deadline > now ? static_cast<int>(*deadline - now) : 0;
      if (auto give_up = decoder_.MsUntilGiveUp(now)) wait = wait < 0 ? *give_up : std::min(wait, *give_up);
      pollfd fds[2] = {{in_fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
      if (poll(fds, 2, wait) < 0) {
        if (errno == EINTR) continue;
        InputEnded();
      }
      if (fds[1].revents & POLLIN) Woken();
      if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        char buf[512];
        std::size_t got = 0;
        const int error = io::ReadSome(in_fd_, buf, sizeof buf, got);
        if (error == 0 && got > 0) decoder_.Feed(std::string_view(buf, got), NowMs());
        else if (error != EAGAIN) InputEnded();
      } else {
        decoder_.GiveUpIfQuiet(NowMs());  // nothing is readable now
      }
      if (deadline && NowMs() >= *deadline) return NextAccepted();
    }
  }

  std::optional<Event> NextAccepted() {
    while (auto e = decoder_.Next())
      if (auto accepted = Accept(*e)) return accepted;
    return std::nullopt;
  }

  // Blocks for one byte, then takes what follows within the escape delay
  // (the rest of a function key's sequence). False when the input has ended.
  bool ReadOneKeyRaw() {
    char buf[64];
    std::size_t got = 0;
    for (;;) {
      const int error = io::ReadSome(in_fd_, buf, sizeof buf, got);
      if (error == 0 && got > 0) break;
      if (error != EAGAIN) return false;  // the end, or a failed read
      pollfd wait{in_fd_, POLLIN, 0};
      poll(&wait, 1, -1);
    }
    pollfd fd{in_fd_, POLLIN, 0};
    while (poll(&fd, 1, decoder_.escape_delay_ms()) > 0 && (fd.revents & POLLIN) &&
           io::ReadSome(in_fd_, buf, sizeof buf, got) == 0 && got > 0) {
    }
    return true;
  }

  [[noreturn]] void InputEnded() { throw ProgramEnd{1, "The terminal has gone: its input ended."}; }

  // A resize, or the terminal taken back after a stop, while the program
  // waits is drawn at once.
  void Woken() {
    char buf[64];
    std::size_t got = 0;
    while (io::ReadSome(wake_read_, buf, sizeof buf, got) == 0 && got > 0) {
    }
    if (!suspended_) Present();
  }

  void SleepFor(int ms) {
    const std::uint64_t deadline = NowMs() + static_cast<std::uint64_t>(std::max(0, ms));
    for (;;) {
      const std::uint64_t now = NowMs();
      if (now >= deadline) return;
      pollfd fd{wake_read_, POLLIN, 0};
      if (poll(&fd, 1, static_cast<int>(deadline - now)) > 0) Woken();
    }
  }

  SCREEN* screen_;
  FILE* in_;
  FILE* out_;
  int in_fd_;
  int out_fd_;
  int wake_read_;
  int wake_write_;
  TerminalCaps caps_;
  TerminalStrings strings_;
  KeyDecoder decoder_;
  VideoMemory drawn_;  // what stdscr holds
  std::chrono::steady_clock::time_point start_;
  bool suspended_ = false;
  bool full_redraw_ = true;
  bool too_small_ = false;
  bool too_small_shown_ = false;
  std::optional<bool> shown_visible_;
  std::optional<CursorShape> shown_shape_;
};

// Refuses, before anything is read or written, a terminal the program
// cannot drive: its type unknown, no cursor addressing, or too small at
// start. Its terminfo entry is read on its own, away from the terminal.
bool CanDrive(const std::string& term, int out_fd, int min_rows, std::string& error) {
  TERMINAL* previous = cur_term;
  const int devnull = open("/dev/null", O_RDWR | O_CLOEXEC);
  int err = 0;
  if (setupterm(term.c_str(), devnull, &err) != OK) {
    set_curterm(previous);
    if (devnull >= 0) close(devnull);
    error = "unknown terminal type \"" + term + "\"";
    return false;
  }
  const bool has_cup = HasCap("cup");
  int width = tigetnum("cols");
  int height = tigetnum("lines");
  del_curterm(cur_term);
  set_curterm(previous);
  if (devnull >= 0) close(devnull);
  winsize ws{};
  if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    width = ws.ws_col;
    height = ws.ws_row;
  }
  const std::string why = WhyTerminalCannotBeDriven(has_cup, width, height, VideoMemory::kColumns, min_rows);
  if (why.empty()) return true;
  error = "terminal type \"" + term + "\" cannot be driven: " + why;
  return false;
}

void InitColourPairs(const TerminalCaps& caps) {
  if (caps.colours == 0) return;
  start_color();
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < caps.colours; ++fg) {
      const short pair = PairOf(fg, bg, caps.colours);
      if (pair != 0) init_pair(pair, CursesColour(fg), CursesColour(bg));
    }
}

// Raw input, but Ctrl-C still ends the program through SIGINT (and hands the
// terminal back); Ctrl-Z and Ctrl-\ are keys, as on DOS.
void SetInputModes(int in_fd) {
  raw();
  noecho();
  nonl();
  termios t;
  if (tcgetattr(in_fd, &t) == 0) {
    t.c_lflag |= ISIG;
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    t.c_cc[VQUIT] = _POSIX_VDISABLE;
    tcsetattr(in_fd, TCSANOW, &t);
  }
  def_prog_mode();
}

}  // namespace

std::unique_ptr<Console> OpenTerminalConsole(std::string& error) { return OpenTerminalConsole(TerminalOptions{}, error); }

std::unique_ptr<Console> OpenTerminalConsole(const TerminalOptions& options, std::string& error) {
  if (!isatty(options.in_fd) || !isatty(options.out_fd)) {
    error = "standard input and output must be a terminal";
    return nullptr;
  }
  std::string term = options.term;
  if (term.empty()) {
    const char* env = std::getenv("TERM");
    term = env ? env : "";
  }
  if (term.empty()) {
    error = "TERM is not set: the terminal type is unknown";
    return nullptr;
  }
  if (!CanDrive(term, options.out_fd, kMinRows, error)) return nullptr;
  termios shell_modes;
  if (tcgetattr(options.in_fd, &shell_modes) != 0) {
    error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return nullptr;
  }
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  std::optional<TerminalCharset> charset = SetUpTerminalCharset(term, error);
  if (!charset) {
    close(wake[0]);
    close(wake[1]);
    return nullptr;
  }
  FILE* out = fdopen(fcntl(options.out_fd, F_DUPFD_CLOEXEC, 3), "w");
  FILE* in = fdopen(fcntl(options.in_fd, F_DUPFD_CLOEXEC, 3), "r");
  // Our handlers go in first: ncurses then leaves SIGINT, SIGTERM and
  // SIGWINCH to us.
  terminal_restore::Install(fileno(in), fileno(out), shell_modes, wake[1]);
  SCREEN* screen = newterm(term.c_str(), out, in);
  if (screen == nullptr) {
    terminal_restore::Uninstall();
    std::fclose(in);
    std::fclose(out);
    close(wake[0]);
    close(wake[1]);
    error = "unknown terminal type \"" + term + "\"";
    return nullptr;
  }
  set_term(screen);
  // Outside UTF-8 every character is one byte as given, 128-255 included.
  if (charset->single_byte()) use_legacy_coding(2);
  SetInputModes(fileno(in));
  typeahead(-1);  // draw the whole screen even when keys are waiting
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  const int escape_delay = EscapeDelayMs(std::getenv("ESCDELAY"));
  set_escdelay(escape_delay);
  mouseinterval(0);

  TerminalCaps caps = DecideCaps(term, tigetnum("colors"), tigetnum("pairs"), HasCap("kmous"), HasCap("Ss"));
  caps.charset = std::move(*charset);
  InitColourPairs(caps);

  TerminalStrings strings;
  strings.clear = Cap("clear");
  strings.cursor_hide = Cap("civis");
  strings.cursor_show = Cap("cnorm");
  strings.beep_code = Cap("bel");
  if (strings.beep_code.empty()) strings.beep_code = "\a";
  std::string& r = strings.restore;
  // CAN first: it ends any sequence that was cut off halfway by a signal.
  r += '\x18';
  if (caps.mouse) r += kMouseOff;
  if (caps.linux_console) r += kLinuxToneReset;
  r += Cap("sgr0");
  r += CursorShapeResetCode(caps.cursor_codes);
  r += strings.cursor_show;
  r += Cap("rmcup");
  terminal_restore::SetRestoreBytes(r);
  std::string take_back = Cap("smcup");
  if (caps.mouse) take_back += kMouseOn;
  termios program_modes;
  tcgetattr(fileno(in), &program_modes);
  terminal_restore::SetTakeBack(take_back, program_modes);
  terminal_restore::SetTaken(true);
  if (caps.mouse) io::WriteAll(fileno(out), kMouseOn);

  const int rows = std::max(kMinRows, LINES);
  return std::make_unique<TerminalConsole>(rows, screen, in, out, wake[0], wake[1], caps, std::move(strings),
                                           KeyTableOfCurrentTerminal(), escape_delay);
}

}  // namespace quelt::console
