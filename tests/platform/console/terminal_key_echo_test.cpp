// Not run by itself: the end-to-end key test starts this inside tmux to see
// which DOS codes the keys that tmux sends come out as.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console/terminal_console.h"

namespace quelt::console {
namespace {

TEST(TerminalKeyEcho, DISABLED_WritesTheCodeOfEachKeyUntilQ) {
  const char* path = std::getenv("QUELT_KEY_ECHO_FILE");
  if (path == nullptr) GTEST_SKIP() << "run by tests/e2e/test_terminal_keys.py";
  auto opened = OpenTerminalConsole();
  ASSERT_TRUE(opened) << opened.error();
  auto console = std::move(opened).value();
  const std::string ready = "ready for keys";
  for (std::size_t i = 0; i < ready.size(); ++i)
    console->video().at(static_cast<int>(i) + 1, 1).ch = static_cast<std::uint8_t>(ready[i]);
  std::FILE* f = std::fopen(path, "w");
  ASSERT_NE(f, nullptr);
  for (;;) {
    const Event e = console->WaitEvent();
    if (e.kind != Event::Kind::Key) continue;
    std::fprintf(f, "%d\n", e.key);
    std::fflush(f);
    if (e.key == 'q') break;
  }
  std::fclose(f);
}

}  // namespace
}  // namespace quelt::console
