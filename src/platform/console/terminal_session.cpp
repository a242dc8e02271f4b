#include "platform/console/terminal_session.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/console/charset_choice.h"
#include "platform/console/key_table.h"
#include "platform/console/terminal_restore.h"
#include "platform/io/fd_io.h"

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
  tputs(s, 1, [](int c) {
    sink->push_back(static_cast<char>(c));
    return c;
  });
  return out;
}

std::string Cap(const char* name) { return Expanded(tigetstr(name)); }

bool HasCap(const char* name) {
  char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

// Refuses, before anything is read or written, a terminal the program
// cannot drive: its type unknown, no cursor addressing, or too small at
// start. Its terminfo entry is read on its own, away from the terminal.
bool CanDrive(const std::string& term, int out_fd, int min_rows, std::string& error) {
  TERMINAL* previous = cur_term;
  const io::UniqueFd devnull(open("/dev/null", O_RDWR | O_CLOEXEC));
  int err = 0;
  if (setupterm(term.c_str(), devnull.get(), &err) != OK) {
    set_curterm(previous);
    error = "unknown terminal type \"" + term + "\"";
    return false;
  }
  const bool has_cup = HasCap("cup");
  int width = tigetnum("cols");
  int height = tigetnum("lines");
  del_curterm(cur_term);
  set_curterm(previous);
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

// A handle of the program's own on a terminal descriptor, closed on exec so
// that no child program inherits it.
std::FILE* OwnHandle(int fd, const char* mode) {
  io::UniqueFd own(fcntl(fd, F_DUPFD_CLOEXEC, 3));
  if (!own.valid()) return nullptr;
  std::FILE* f = fdopen(own.get(), mode);
  if (f != nullptr) own.release();
  return f;
}

// Everything that hands the terminal back at once, for the signal handlers.
std::string RestoreBytes(const TerminalCaps& caps, const TerminalStrings& strings) {
  // CAN first: it ends any sequence that was cut off halfway by a signal.
  std::string r(1, '\x18');
  if (caps.mouse) r += kMouseOff;
  if (caps.linux_console) r += kLinuxToneReset;
  r += Cap("sgr0");
  r += CursorShapeResetCode(caps.cursor_codes);
  r += strings.cursor_show;
  r += Cap("rmcup");
  return r;
}

}  // namespace

void TerminalSession::ScreenDeleter::operator()(screen* s) const { delscreen(s); }

TerminalSession::RestoreHandlers::~RestoreHandlers() { terminal_restore::Uninstall(); }

std::unique_ptr<TerminalSession> TerminalSession::Open(const TerminalOptions& options, std::string& error) {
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
  std::unique_ptr<TerminalSession> s(new TerminalSession);
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  s->wake_read_.reset(wake[0]);
  s->wake_write_.reset(wake[1]);
  std::optional<TerminalCharset> charset = SetUpTerminalCharset(term, error);
  if (!charset) return nullptr;
  s->out_.reset(OwnHandle(options.out_fd, "w"));
  s->in_.reset(OwnHandle(options.in_fd, "r"));
  if (!s->out_ || !s->in_) {
    error = std::string("cannot take a handle on the terminal: ") + std::strerror(errno);
    return nullptr;
  }
  // Our handlers go in first: ncurses then leaves SIGINT, SIGTERM and
  // SIGWINCH to us.
  terminal_restore::Install(s->in_fd(), s->out_fd(), shell_modes, s->wake_write_.get());
  s->handlers_ = std::make_unique<RestoreHandlers>();
  s->screen_.reset(newterm(term.c_str(), s->out_.get(), s->in_.get()));
  if (!s->screen_) {
    error = "unknown terminal type \"" + term + "\"";
    return nullptr;
  }
  set_term(s->screen_.get());
  // Outside UTF-8 every character is one byte as given, 128-255 included.
  if (charset->single_byte()) use_legacy_coding(2);
  SetInputModes(s->in_fd());
  typeahead(-1);  // draw the whole screen even when keys are waiting
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  s->escape_delay_ms_ = EscapeDelayMs(std::getenv("ESCDELAY"));
  set_escdelay(s->escape_delay_ms_);
  mouseinterval(0);

  TerminalCaps& caps = s->caps_;
  caps = DecideCaps(term, tigetnum("colors"), tigetnum("pairs"), HasCap("kmous"), HasCap("Ss"));
  caps.charset = std::move(*charset);
  InitColourPairs(caps);

  TerminalStrings& strings = s->strings_;
  strings.clear = Cap("clear");
  strings.cursor_hide = Cap("civis");
  strings.cursor_show = Cap("cnorm");
  strings.beep_code = Cap("bel");
  if (strings.beep_code.empty()) strings.beep_code = "\a";
  terminal_restore::SetRestoreBytes(RestoreBytes(caps, strings));
  std::string take_back = Cap("smcup");
  if (caps.mouse) take_back += kMouseOn;
  termios program_modes;
  tcgetattr(s->in_fd(), &program_modes);
  terminal_restore::SetTakeBack(take_back, program_modes);
  terminal_restore::SetTaken(true);
  if (caps.mouse) s->Send(kMouseOn);

  s->rows_ = std::max(kMinRows, LINES);
  s->keys_ = KeyTableOfCurrentTerminal();
  return s;
}

TerminalSession::~TerminalSession() {
  if (screen_ && handlers_ && !suspended_) Suspend();
}

int TerminalSession::in_fd() const { return fileno(in_.get()); }
int TerminalSession::out_fd() const { return fileno(out_.get()); }

void TerminalSession::Select() const { set_term(screen_.get()); }

void TerminalSession::Send(std::string_view bytes) const { io::WriteAll(out_fd(), bytes); }

std::string TerminalSession::CursorAddress(int col, int row) const {
  return Expanded(tiparm(cursor_address, row - 1, col - 1));
}

std::string TerminalSession::Code(const char* name, int p1, int p2) const {
  const char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  return Expanded(tiparm(s, p1, p2));
}

bool TerminalSession::Flag(const char* name) const { return tigetflag(name) > 0; }

void TerminalSession::Suspend() {
  if (suspended_) return;
  Select();
  std::string off;
  if (caps_.mouse) off += kMouseOff;
  off += CursorShapeResetCode(caps_.cursor_codes);
  if (caps_.linux_console) off += kLinuxToneReset;
  // The display leaves its colours set between frames.
  off += Cap("sgr0");
  Send(off);
  curs_set(1);
  endwin();
  terminal_restore::SetTaken(false);
  suspended_ = true;
}

void TerminalSession::Resume() {
  if (!suspended_) return;
  Select();
  suspended_ = false;
  terminal_restore::SetTaken(true);
  reset_prog_mode();
  if (caps_.mouse) Send(kMouseOn);
}

}  // namespace quelt::console
