// A small program for the terminal tests that need a process of its own:
// it takes the terminal on its standard input and output as its
// controlling terminal, shows 'Q' top left, says so by writing one byte to
// file descriptor 3, and waits for events until its input ends. The tests
// send it signals and look at the terminal it leaves behind.
//
//   terminal_console_child TERM [SIGNAL-TO-IGNORE]
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console/terminal_console.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: terminal_console_child TERM [SIGNAL-TO-IGNORE | hidden-cursor | all-codes]...\n");
    return 2;
  }
  bool hidden_cursor = false;
  bool all_codes = false;
  for (int i = 2; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "hidden-cursor")
      hidden_cursor = true;
    else if (option == "all-codes")
      all_codes = true;
    else  // as a parent may leave a signal ignored for its child (nohup, a shell's background job)
      signal(std::atoi(argv[i]), SIG_IGN);
  }
  // The crash signals would leave core files behind.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  // Ctrl-C typed at the terminal must reach this process.
  setsid();
  ioctl(0, TIOCSCTTY, 0);
  auto opened = quelt::console::OpenTerminalConsole(quelt::console::TerminalOptions{0, 1, argv[1]});
  if (!opened) {
    std::fprintf(stderr, "terminal_console_child: %s\n", opened.error().c_str());
    return 100;
  }
  std::unique_ptr<quelt::console::Console> console = std::move(opened).value();
  console->video().at(1, 1) = quelt::console::Cell{'Q', 0x1F};
  if (all_codes)
    for (int code = 0; code < 256; ++code)
      console->video().at(code % 80 + 1, code / 80 + 2) = quelt::console::Cell{static_cast<std::uint8_t>(code), 0x1F};
  if (hidden_cursor) console->SetCursorShape(quelt::console::CursorShape::Hidden);
  console->PollEvent(0);
  if (write(3, "r", 1) != 1) return 101;
  close(3);
  try {
    for (;;) console->WaitEvent();
  } catch (...) {
  }
  return 102;
}
