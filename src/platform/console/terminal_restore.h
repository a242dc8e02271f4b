#pragma once
// Hands the terminal back however the program ends: on every signal whose
// default action ends it (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGPIPE,
// SIGALRM, SIGXCPU, the real-time signals, ...), then ends the program as
// the signal would; on a crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP) and at exit; and while the program is stopped (SIGTSTP), taking it
// back when it goes on. The restoring only writes prepared bytes and sets
// saved terminal modes, so it is safe inside a signal handler; it runs at
// most once for each time the terminal was taken.
#include <string_view>
#include <termios.h>

namespace quelt::console::terminal_restore {

// Installs the handlers. `wake_fd` is written to when the terminal is resized.
void Install(int in_fd, int out_fd, const termios& shell_modes, int wake_fd);
// What to write to hand the terminal back (normal screen, cursor shown,
// mouse reporting off, default colours).
void SetRestoreBytes(std::string_view bytes);
// What to write, and the modes to set, to take the terminal back after a stop.
void SetTakeBack(std::string_view bytes, const termios& program_modes);
// Whether the program holds the terminal now (full screen, raw mode).
// Taking it forgets the changes below.
void SetTaken(bool taken);
// What to write to show the cursor in the terminal's own shape, and to hide
// it, on the handed-back terminal.
void SetCursorBytes(std::string_view show, std::string_view hide);
// What the program changes on the handed-back terminal for a moment, put
// back by the restoring too: its modes while one key is read (nullptr: the
// shell's modes again), and the cursor hidden.
void SetHandedBackModes(const termios* modes);
void SetCursorHiddenHandedBack(bool hidden);
// Hands the terminal back if the program holds it, or puts back what it
// changed on the handed-back terminal.
void RestoreNow();
// True once after each resize.
bool TakeResize();
// True once after the terminal was taken back from a stop: all must be
// drawn again.
bool TakeRedraw();
// Puts the handlers back as they were.
void Uninstall();

}  // namespace quelt::console::terminal_restore
