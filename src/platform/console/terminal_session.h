#pragma once
// The terminal taken over for the run: the program's own handles on its input
// and output, the wake-up pipe, the terminal library's screen, the signal
// handlers that hand the terminal back, and what the terminal can do. Open
// sets all of it up or nothing; the destructor hands the terminal back, and
// each part is put away by its owner.
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/console/console_result.h"
#include "platform/console/key_decoder.h"
#include "platform/console/terminal_caps.h"
#include "platform/console/terminal_console.h"
#include "platform/io/unique_fd.h"

struct screen;   // the terminal library's SCREEN
struct termios;  // the terminal's modes

namespace quelt::console {

// The terminal strings sent outside the terminal library's drawing.
struct TerminalStrings {
  std::string clear;
  std::string cursor_hide;
  std::string cursor_show;
  std::string beep_code;
  std::string attributes_off;  // every attribute off, the terminal's default colours
  // What the program switches on while it holds the terminal and off when
  // it hands it back: mouse reports, and bracketed paste where the
  // terminal has it (terminfo BE and BD), so that a paste reads as text.
  std::string modes_on;
  std::string modes_off;
};

class TerminalSession {
 public:
  // Takes over the terminal, or says why it cannot be driven.
  static Result<std::unique_ptr<TerminalSession>> Open(const TerminalOptions& options);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  int in_fd() const;
  int out_fd() const;
  // Readable when a resize, or the terminal taken back after a stop, wants
  // the screen drawn at once.
  int wake_fd() const { return wake_read_.get(); }
  const TerminalCaps& caps() const { return caps_; }
  const TerminalStrings& strings() const { return strings_; }
  // The video memory's rows: the terminal's at start, at least a PC's 25.
  int rows() const { return rows_; }
  int escape_delay_ms() const { return escape_delay_ms_; }
  // The key sequences of this terminal, for the input's decoder.
  KeyTable TakeKeyTable() { return std::move(keys_); }

  // Makes this terminal the one the terminal library acts on.
  void Select() const;
  void Send(std::string_view bytes) const;
  // The code that moves the cursor to a cell, counted from 1.
  std::string CursorAddress(int col, int row) const;
  // A terminfo string capability as bytes to send, with up to two
  // parameters; empty when the terminal lacks it.
  std::string Code(const char* name, int p1 = 0, int p2 = 0) const;
  // A terminfo flag capability.
  bool Flag(const char* name) const;

  // Hands the terminal back (normal screen, cooked mode, cursor shown, mouse
  // reporting off), and takes it back: its modes and mouse reporting; the
  // drawing is the display's.
  bool suspended() const { return suspended_; }
  void Suspend();
  void Resume();

 private:
  // The program's handles, the wake-up pipe, the restoring handlers and the
  // terminal library's screen, or why one of them can't be had.
  Result<void> TakeOver(const TerminalOptions& options, const std::string& term, const termios& shell_modes,
                        bool single_byte);
  // What the terminal can do and the strings sent outside the drawing.
  void ReadCapabilities(const std::string& term, const TerminalCharset& charset);

  struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  struct ScreenDeleter {
    void operator()(screen* s) const;
  };
  // The signal handlers, put back as they were when this goes.
  struct RestoreHandlers {
    ~RestoreHandlers();
  };
  using File = std::unique_ptr<std::FILE, FileCloser>;

  TerminalSession() = default;

  // Destroyed in reverse: the handlers first, then the screen, the two
  // handles and the pipe.
  io::UniqueFd wake_read_;
  io::UniqueFd wake_write_;
  File out_;
  File in_;
  std::unique_ptr<screen, ScreenDeleter> screen_;
  std::unique_ptr<RestoreHandlers> handlers_;
  TerminalCaps caps_;
  TerminalStrings strings_;
  KeyTable keys_;
  int rows_ = 0;
  int escape_delay_ms_ = 0;
  bool suspended_ = false;
};

}  // namespace quelt::console
