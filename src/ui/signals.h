#pragma once
// The program's sounds.
#include "platform/console/console.h"

namespace quelt::ui {

// 800 Hz for 150 ms, then 600 Hz for 100 ms, then silence.
void TwoToneSignal(console::Console& c);

}  // namespace quelt::ui
