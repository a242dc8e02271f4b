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
std::atomic<bool> g_taken{false};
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
  RestoreNow();
  raise(SIGSTOP);
  if (held) {
    if (g_in_fd >= 0) tcsetattr(g_in_fd, TCSANOW, &g_program_modes);
    if (g_out_fd >= 0) io::WriteAll(g_out_fd, g_take_back, g_take_back_len);
    g_taken = true;
    g_resized = true;  // the size may have changed meanwhile
    g_redraw = true;
    Wake();
  }
  errno = saved_errno;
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

void SetRestoreBytes(std::string_view bytes) {
  g_bytes_len = bytes.size() < sizeof g_bytes ? bytes.size() : sizeof g_bytes;
  std::memcpy(g_bytes, bytes.data(), g_bytes_len);
}

void SetTakeBack(std::string_view bytes, const termios& program_modes) {
  g_take_back_len = bytes.size() < sizeof g_take_back ? bytes.size() : sizeof g_take_back;
  std::memcpy(g_take_back, bytes.data(), g_take_back_len);
  g_program_modes = program_modes;
}

void SetTaken(bool taken) { g_taken = taken; }

void RestoreNow() {
  if (!g_taken.exchange(false)) return;
  if (g_out_fd >= 0) io::WriteAll(g_out_fd, g_bytes, g_bytes_len);
  if (g_in_fd >= 0) tcsetattr(g_in_fd, TCSANOW, &g_shell_modes);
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
