#pragma once
// The toolkit over a headless console, for the toolkit's own tests, which
// need no drive and no program record.
#include "platform/console/headless_console.h"
#include "toolkit/toolkit.h"

namespace quelt::testing {

struct TestToolkit {
  explicit TestToolkit(int rows = 25, bool colour = true, bool mouse = true)
      : console(rows, colour, mouse), toolkit(console) {}

  console::HeadlessConsole console;
  toolkit::Toolkit toolkit;
};

}  // namespace quelt::testing
