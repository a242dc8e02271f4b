#include "platform/console/terminal_restore.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/console/write_all.h"
#include "platform/dos/unfinished_saves.h"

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
char g_take_back[256];
std::size_t g_take_back_len = 0;
termios g_program_modes{};
std::atomic<bool> g_taken{false};
std::atomic<bool> g_resized{false};
std::atomic<bool> g_redraw{false};
bool g_installed = false;
bool g_atexit_registered = false;
struct sigaction g_previous[65];


void OnEndingOrCrash(int sig) {
  const int saved_errno = errno;
  dos::unfinished_saves::RemoveAll();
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
    if (g_out_fd >= 0) WriteAll(g_out_fd, g_take_back, g_take_back_len);
    g_taken = true;
    g_resized = true;  // the size may have changed meanwhile
    g_redraw = true;
    Wake();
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
  g_redraw = false;
  if (g_installed) return;
  for (int s : kEndingSignals) Catch(s, OnEndingOrCrash);
  for (int s : kCrashSignals) Catch(s, OnEndingOrCrash);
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
  if (g_out_fd >= 0) WriteAll(g_out_fd, g_bytes, g_bytes_len);
  if (g_in_fd >= 0) tcsetattr(g_in_fd, TCSANOW, &g_shell_modes);
}

bool TakeResize() { return g_resized.exchange(false); }
bool TakeRedraw() { return g_redraw.exchange(false); }

void Uninstall() {
  if (!g_installed) return;
  for (int s : kEndingSignals) sigaction(s, &g_previous[s], nullptr);
  for (int s : kCrashSignals) sigaction(s, &g_previous[s], nullptr);
  sigaction(SIGWINCH, &g_previous[SIGWINCH], nullptr);
  sigaction(SIGTSTP, &g_previous[SIGTSTP], nullptr);
  g_installed = false;
  g_taken = false;
  g_wake_fd = -1;
}

}  // namespace quelt::console::terminal_restore
