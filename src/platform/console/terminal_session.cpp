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
#include "platform/console/terminfo_string.h"
#include "platform/base/program_directory.h"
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
  if (!IsPresentCapability(s)) return {};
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

bool HasCap(const char* name) { return IsPresentCapability(tigetstr(name)); }

// Reads a terminal type's terminfo entry away from any terminal, the
// terminal library's current one left as it was; false when there is none.
template <typename Read>
bool ReadEntry(const std::string& term, Read read) {
  TERMINAL* previous = cur_term;
  const io::UniqueFd devnull(open("/dev/null", O_RDWR | O_CLOEXEC));
  int err = 0;
  const bool found = setupterm(term.c_str(), devnull.get(), &err) == OK;
  if (found) {
    read();
    del_curterm(cur_term);
  }
  set_curterm(previous);
  return found;
}

// Refuses, before anything is read or written, a terminal the program
// cannot drive: its type unknown, no cursor addressing, or too small at
// start. Its terminfo entry is read on its own, away from the terminal.
Result<void> CanDrive(const std::string& term, int out_fd, int min_rows) {
  bool has_cup = false;
  int width = 0;
  int height = 0;
  if (!ReadEntry(term, [&] {
        has_cup = HasCap("cup");
        width = tigetnum("cols");
        height = tigetnum("lines");
      })) {
    return Fail("unknown terminal type \"" + term + "\"");
  }
  winsize ws{};
  if (ioctl(out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    width = ws.ws_col;
    height = ws.ws_row;
  }
  const std::string why = WhyTerminalCannotBeDriven(has_cup, width, height, VideoMemory::kColumns, min_rows);
  if (why.empty()) return {};
  return Fail("terminal type \"" + term + "\" cannot be driven: " + why);
}

// The terminal type to drive: the one asked for, else $TERM, on a terminal.
Result<std::string> TerminalTypeOf(const TerminalOptions& options) {
  if (!isatty(options.in_fd) || !isatty(options.out_fd))
    return Fail(std::string("standard input and output must be a terminal"));
  std::string term = options.term;
  if (term.empty()) {
    const char* env = std::getenv("TERM");
    term = env ? env : "";
  }
  if (term.empty()) return Fail(std::string("TERM is not set: the terminal type is unknown"));
  return term;
}

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The terminal descriptions that come with the program (BBS clients the
// system may lack, the ANSI.SYS types without REP) are found before the
// system's: share/quelt/terminfo beside the program's bin/, installed or in
// the build tree.
void AddShippedTerminalTypes() {
  const std::optional<std::string> own = ProgramDirectory();
  if (!own) return;
  const std::string dir = *own + "/../share/quelt/terminfo";
  if (access(dir.c_str(), R_OK | X_OK) != 0) return;
  const char* now = std::getenv("TERMINFO_DIRS");
  const std::string dirs = now ? now : "";
  if (dirs == dir || dirs.starts_with(dir + ":")) return;
  // An empty entry stands for the system's own place.
  setenv("TERMINFO_DIRS", (dir + ":" + dirs).c_str(), 1);
}

// The entry the terminal library draws with: for a PC or BBS type whose
// REP is not to be trusted, the same entry without rep where one came with
// the program.
std::string DrawingEntry(const std::string& term) {
  if (DecideCaps(term, 0, 0, false, false, true).rep_usable) return term;
  const std::string without_rep = term + "-norep";
  return ReadEntry(without_rep, [] {}) ? without_rep : term;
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
  // CAN first: it ends any sequence that was cut off halfway by a signal;
  // a PC or BBS terminal would show it as an arrow.
  std::string r = caps.shows_control_glyphs ? "" : "\x18";
  r += strings.modes_off;
  if (caps.linux_console) r += kLinuxToneReset;
  r += strings.attributes_off;
  r += CursorShapeResetCode(caps.cursor_codes);
  r += strings.cursor_show;
  r += Cap("rmcup");
  return r;
}

}  // namespace

void TerminalSession::ScreenDeleter::operator()(screen* s) const { delscreen(s); }

TerminalSession::RestoreHandlers::~RestoreHandlers() { terminal_restore::Uninstall(); }

Result<std::unique_ptr<TerminalSession>> TerminalSession::Open(const TerminalOptions& options) {
  auto term = TerminalTypeOf(options);
  if (!term) return Fail(term.error());
  AddShippedTerminalTypes();
  if (auto can = CanDrive(*term, options.out_fd, kMinRows); !can) return Fail(can.error());
  termios shell_modes;
  if (tcgetattr(options.in_fd, &shell_modes) != 0) return Fail(ErrnoText("cannot read the terminal's modes"));
  auto charset = SetUpTerminalCharset(*term);
  if (!charset) return Fail(charset.error());

  std::unique_ptr<TerminalSession> s(new TerminalSession);
  if (auto taken = s->TakeOver(options, *term, shell_modes, charset->single_byte()); !taken) return Fail(taken.error());
  s->ReadCapabilities(*term, *charset);
  return s;
}

Result<void> TerminalSession::TakeOver(const TerminalOptions& options, const std::string& term,
                                       const termios& shell_modes, bool single_byte) {
  int wake[2];
  if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return Fail(ErrnoText("cannot make a pipe"));
  wake_read_.reset(wake[0]);
  wake_write_.reset(wake[1]);
  out_.reset(OwnHandle(options.out_fd, "w"));
  in_.reset(OwnHandle(options.in_fd, "r"));
  if (!out_ || !in_) return Fail(ErrnoText("cannot take a handle on the terminal"));
  // Our handlers go in first: ncurses then leaves SIGINT, SIGTERM and
  // SIGWINCH to us.
  terminal_restore::Install(in_fd(), out_fd(), shell_modes, wake_write_.get());
  handlers_ = std::make_unique<RestoreHandlers>();
  const std::string entry = DrawingEntry(term);
  screen_.reset(newterm(entry.c_str(), out_.get(), in_.get()));
  if (!screen_) return Fail("unknown terminal type \"" + term + "\"");
  set_term(screen_.get());
  // Outside UTF-8 every character is one byte as given, 128-255 included.
  if (single_byte) use_legacy_coding(2);
  SetInputModes(in_fd());
  typeahead(-1);  // draw the whole screen even when keys are waiting
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  escape_delay_ms_ = EscapeDelayMs(std::getenv("ESCDELAY"));
  set_escdelay(escape_delay_ms_);
  mouseinterval(0);
  return {};
}

void TerminalSession::ReadCapabilities(const std::string& term, const TerminalCharset& charset) {
  caps_ = DecideCaps(term, tigetnum("colors"), tigetnum("pairs"), HasCap("kmous"), HasCap("Ss"), HasCap("rep"));
  caps_.charset = charset;
  if (const char* acsc = tigetstr("acsc"); IsPresentCapability(acsc)) KeepControlBytesOut(caps_.charset, acsc);
  InitColourPairs(caps_);

  strings_.clear = Cap("clear");
  strings_.cursor_hide = Cap("civis");
  strings_.cursor_show = Cap("cnorm");
  strings_.beep_code = Cap("bel");
  if (strings_.beep_code.empty()) strings_.beep_code = "\a";
  strings_.attributes_off = Cap("sgr0");
  if (caps_.mouse) {
    strings_.modes_on = kMouseOn;
    strings_.modes_off = kMouseOff;
  }
  if (const std::string on = Cap("BE"), off = Cap("BD"); !on.empty() && !off.empty()) {
    strings_.modes_on += on;
    strings_.modes_off += off;
  }
  terminal_restore::SetRestoreBytes(RestoreBytes(caps_, strings_));
  terminal_restore::SetCursorBytes(strings_.cursor_show + CursorShapeResetCode(caps_.cursor_codes),
                                   strings_.cursor_hide);
  std::string take_back = Cap("smcup");
  take_back += strings_.modes_on;
  termios program_modes;
  tcgetattr(in_fd(), &program_modes);
  terminal_restore::SetTakeBack(take_back, program_modes);
  terminal_restore::SetTaken(true);
  Send(strings_.modes_on);

  rows_ = std::max(kMinRows, LINES);
  keys_ = KeyTableOfCurrentTerminal();
}

TerminalSession::~TerminalSession() {
  if (screen_ && handlers_ && !suspended_) Suspend();
}

int TerminalSession::in_fd() const { return fileno(in_.get()); }
int TerminalSession::out_fd() const { return fileno(out_.get()); }

void TerminalSession::Select() const { set_term(screen_.get()); }

void TerminalSession::Send(std::string_view bytes) const { io::WriteAll(out_fd(), bytes); }

std::string TerminalSession::CursorAddress(int col, int row) const { return Code("cup", row - 1, col - 1); }

std::string TerminalSession::Code(const char* name, int p1, int p2) const {
  const char* s = tigetstr(name);
  if (!IsPresentCapability(s)) return {};
  return Expanded(tiparm(s, p1, p2));
}

bool TerminalSession::Flag(const char* name) const { return tigetflag(name) > 0; }

void TerminalSession::Suspend() {
  if (suspended_) return;
  Select();
  std::string off;
  off += strings_.modes_off;
  off += CursorShapeResetCode(caps_.cursor_codes);
  if (caps_.linux_console) off += kLinuxToneReset;
  // The display leaves its colours set between frames.
  off += strings_.attributes_off;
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
  Send(strings_.modes_on);
}

}  // namespace quelt::console
