// The program the terminal-signal tests start: it takes the terminal on its
// standard input and output (its controlling terminal, so that Ctrl-C
// signals it), shows 'Q' top left, writes "r" on file descriptor 3 once the
// screen is sent and then waits for keys until a signal ends it.
//
// It is a program of its own, started with exec, because console work in a
// child that was only forked from the multi-threaded test process can hang
// on a lock some other thread held at the fork (the sanitizers' run time
// holds such locks).
#include <unistd.h>

#include <string>

#include "platform/console/terminal_console.h"

int main() {
  using namespace quelt::console;
  std::string error;
  auto console = OpenTerminalConsole(TerminalOptions{0, 1, "xterm-256color"}, error);
  if (!console) return 100;
  console->video().at(1, 1) = Cell{'Q', 0x1F};
  console->PollEvent(0);
  [[maybe_unused]] ssize_t w = write(3, "r", 1);
  close(3);
  try {
    for (;;) console->WaitEvent();
  } catch (...) {
  }
  return 101;
}
