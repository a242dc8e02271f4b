#pragma once
// What every toolkit component works with: the console, the storage budget
// and the key reader. One per program run.
#include "platform/console/console.h"
#include "toolkit/heap.h"
#include "toolkit/key_reader.h"

namespace quelt::toolkit {

struct Toolkit {
  explicit Toolkit(console::Console& c) : console(c), keys(c) {}
  Toolkit(const Toolkit&) = delete;
  Toolkit& operator=(const Toolkit&) = delete;

  console::VideoMemory& video() { return console.video(); }
  // Where the toolkit runs on a colour display; monochrome attributes otherwise.
  bool colour() const { return console.colour(); }

  console::Console& console;
  Heap heap;
  KeyReader keys;
};

}  // namespace quelt::toolkit
