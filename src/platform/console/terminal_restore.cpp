#include "platform/console/terminal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/io/fd_io.h"

namespace quelt::console::terminal_restore {

namespace {

// Crashes: caught even when ignored at start, since a real fault ends the
// program whatever its handler.
constexpr std::array<int, 6> kCrashSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP};
// Every other signal whose default action ends the program. One that was
// ignored at start stays ignored: it would not have ended the program.
constexpr std::array<int, 16> kOtherEndingSignals = {SIGTERM, SIGHUP,    SIGINT,  SIGQUIT, SIGUSR1,   SIGUSR2,
                                                     SIGPIPE, SIGALRM,   SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                                     SIGIO,   SIGSTKFLT, SIGPWR,  SIGSYS};

int g_in_fd = -1;
int g_out_fd = -1;
int g_wake_fd = -1;
termios g_shell_modes{};
char g_bytes[512];
std::size_t g_bytes_len = 0;
char g_take_back[256];
std::size_t g_take_back_len = 0;
termios g_program_modes{};
char g_cursor_show[64];
std::size_t g_cursor_show_len = 0;
char g_cursor_hide[64];
std::size_t g_cursor_hide_len = 0;
termios g_handed_back_modes{};
std::atomic<bool> g_taken{false};
std::atomic<bool> g_modes_changed{false};
std::atomic<bool> g_cursor_hidden{false};
std::atomic<bool> g_resized{false};
std::atomic<bool> g_redraw{false};
bool g_installed = false;
bool g_atexit_registered = false;
struct sigaction g_previous[NSIG];
bool g_caught[NSIG];

void OnEndingOrCrash(int sig) {
  const int saved_errno = errno;
  RestoreNow();
  // Die of the same signal, so the parent sees why the program ended.
  signal(sig, SIG_DFL);
  raise(sig);
  errno = saved_errno;
}

void Wake() {
  if (g_wake_fd >= 0) {
    char b = 1;
    [[maybe_unused]] ssize_t w = write(g_wake_fd, &b, 1);
  }
}

void OnResize(int) {
  const int saved_errno = errno;
  g_resized = true;
  Wake();
  errno = saved_errno;
}

// Stopped from outside (kill -TSTP): the shell gets a clean terminal while
// the program waits, and the program takes it back when it goes on.
void OnStop(int) {
  const int saved_errno = errno;
  const bool held = g_taken.load();
  const bool modes_changed = g_modes_changed.load();
  const bool cursor_hidden = g_cursor_hidden.load();
  RestoreNow();
  raise(SIGSTOP);
  if (!held) {
    // Handed back: only the moment's changes are made again.
    if (modes_changed && g_in_fd >= 0) tcsetattr(g_in_fd, TCSANOW, &g_handed_back_modes);
    if (cursor_hidden && g_out_fd >= 0) io::WriteAll(g_out_fd, g_cursor_hide, g_cursor_hide_len);
    g_modes_changed = modes_changed;
    g_cursor_hidden = cursor_hidden;
  } else {
    if (g_in_fd >= 0) tcsetattr(g_in_fd, TCSANOW, &g_program_modes);
    if (g_out_fd >= 0) io::WriteAll(g_out_fd, g_take_back, g_take_back_len);
    g_taken = true;
    g_resized = true;  // the size may have changed meanwhile
    g_redraw = true;
    Wake();
  }
  errno = saved_errno;
}

void CopyBytes(std::string_view bytes, char* to, std::size_t size, std::size_t& len) {
  len = bytes.size() < size ? bytes.size() : size;
  std::memcpy(to, bytes.data(), len);
}

template <typename F>
void ForEachEndingSignal(F f) {
  for (int s : kCrashSignals) f(s, true);
  for (int s : kOtherEndingSignals) f(s, false);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) f(s, false);
}

void Catch(int sig, void (*handler)(int), bool even_if_ignored = true) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  // No second ending signal breaks into the handing back.
  sigemptyset(&sa.sa_mask);
  if (handler == OnEndingOrCrash) ForEachEndingSignal([&](int s, bool) { sigaddset(&sa.sa_mask, s); });
  sa.sa_flags = sig == SIGWINCH ? SA_RESTART : 0;
  if (!even_if_ignored) {
    struct sigaction now;
    if (sigaction(sig, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) return;
  }
  if (sigaction(sig, &sa, &g_previous[sig]) == 0) g_caught[sig] = true;
}

}  // namespace

void Install(int in_fd, int out_fd, const termios& shell_modes, int wake_fd) {
  g_in_fd = in_fd;
  g_out_fd = out_fd;
  g_wake_fd = wake_fd;
  g_shell_modes = shell_modes;
  g_taken = false;
  g_modes_changed = false;
  g_cursor_hidden = false;
  g_resized = false;
  g_redraw = false;
  if (g_installed) return;
  ForEachEndingSignal([](int s, bool crash) { Catch(s, OnEndingOrCrash, crash); });
  Catch(SIGWINCH, OnResize);
  Catch(SIGTSTP, OnStop);
  if (!g_atexit_registered) {
    std::atexit(RestoreNow);
    g_atexit_registered = true;
  }
  g_installed = true;
}

void SetRestoreBytes(std::string_view bytes) { CopyBytes(bytes, g_bytes, sizeof g_bytes, g_bytes_len); }

void SetTakeBack(std::string_view bytes, const termios& program_modes) {
  CopyBytes(bytes, g_take_back, sizeof g_take_back, g_take_back_len);
  g_program_modes = program_modes;
}

void SetTaken(bool taken) {
  if (taken) {
    g_modes_changed = false;
    g_cursor_hidden = false;
  }
  g_taken = taken;
}

void SetCursorBytes(std::string_view show, std::string_view hide) {
  CopyBytes(show, g_cursor_show, sizeof g_cursor_show, g_cursor_show_len);
  CopyBytes(hide, g_cursor_hide, sizeof g_cursor_hide, g_cursor_hide_len);
}

void SetHandedBackModes(const termios* modes) {
  if (modes == nullptr) {
    g_modes_changed = false;
    return;
  }
  // Before the flag, so that a signal between the two finds the modes.
  g_handed_back_modes = *modes;
  g_modes_changed = true;
}

void SetCursorHiddenHandedBack(bool hidden) { g_cursor_hidden = hidden; }

void RestoreNow() {
  if (g_taken.exchange(false)) {
    g_modes_changed = false;
    g_cursor_hidden = false;
    if (g_out_fd >= 0) io::WriteAll(g_out_fd, g_bytes, g_bytes_len);
    if (g_in_fd >= 0) tcsetattr(g_in_fd, TCSANOW, &g_shell_modes);
    return;
  }
  if (g_cursor_hidden.exchange(false) && g_out_fd >= 0) io::WriteAll(g_out_fd, g_cursor_show, g_cursor_show_len);
  if (g_modes_changed.exchange(false) && g_in_fd >= 0) tcsetattr(g_in_fd, TCSANOW, &g_shell_modes);
}

bool TakeResize() { return g_resized.exchange(false); }
bool TakeRedraw() { return g_redraw.exchange(false); }

void Uninstall() {
  if (!g_installed) return;
  for (int s = 1; s < NSIG; ++s)
    if (g_caught[s]) {
      sigaction(s, &g_previous[s], nullptr);
      g_caught[s] = false;
    }
  g_installed = false;
  g_taken = false;
  g_wake_fd = -1;
}

}  // namespace quelt::console::terminal_restore
