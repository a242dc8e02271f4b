#include "platform/console/terminal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace quelt::console::terminal_restore {

namespace {

constexpr std::array<int, 3> kEndingSignals = {SIGTERM, SIGHUP, SIGINT};
constexpr std::array<int, 5> kCrashSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

int g_in_fd = -1;
int g_out_fd = -1;
int g_wake_fd = -1;
termios g_shell_modes{};
char g_bytes[512];
std::size_t g_bytes_len = 0;
std::atomic<bool> g_taken{false};
std::atomic<bool> g_resized{false};
bool g_installed = false;
bool g_atexit_registered = false;
struct sigaction g_previous[65];

void WriteAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

void OnEndingOrCrash(int sig) {
  const int saved_errno = errno;
  RestoreNow();
  // Die of the same signal, so the parent sees why the program ended.
  signal(sig, SIG_DFL);
  raise(sig);
  errno = saved_errno;
}

void OnResize(int) {
  const int saved_errno = errno;
  g_resized = true;
  if (g_wake_fd >= 0) {
    char b = 1;
    [[maybe_unused]] ssize_t w = write(g_wake_fd, &b, 1);
  }
  errno = saved_errno;
}

void Catch(int sig, void (*handler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = sig == SIGWINCH ? SA_RESTART : 0;
  sigaction(sig, &sa, &g_previous[sig]);
}

}  // namespace

void Install(int in_fd, int out_fd, const termios& shell_modes, int wake_fd) {
  g_in_fd = in_fd;
  g_out_fd = out_fd;
  g_wake_fd = wake_fd;
  g_shell_modes = shell_modes;
  g_taken = false;
  g_resized = false;
  if (g_installed) return;
  for (int s : kEndingSignals) Catch(s, OnEndingOrCrash);
  for (int s : kCrashSignals) Catch(s, OnEndingOrCrash);
  Catch(SIGWINCH, OnResize);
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

void SetTaken(bool taken) { g_taken = taken; }

void RestoreNow() {
  if (!g_taken.exchange(false)) return;
  if (g_out_fd >= 0) WriteAll(g_out_fd, g_bytes, g_bytes_len);
  if (g_in_fd >= 0) tcsetattr(g_in_fd, TCSANOW, &g_shell_modes);
}

bool TakeResize() { return g_resized.exchange(false); }

void Uninstall() {
  if (!g_installed) return;
  for (int s : kEndingSignals) sigaction(s, &g_previous[s], nullptr);
  for (int s : kCrashSignals) sigaction(s, &g_previous[s], nullptr);
  sigaction(SIGWINCH, &g_previous[SIGWINCH], nullptr);
  g_installed = false;
  g_taken = false;
  g_wake_fd = -1;
}

}  // namespace quelt::console::terminal_restore
