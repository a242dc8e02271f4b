#pragma once
// The two-tone attention signal: 800 Hz for 150 ms, then 600 Hz for 100 ms.
// The toolkit sounds it when a window move cannot start, and the screens
// call it directly for their own warnings, so the tones live in one place.
#include "platform/console/console.h"

namespace quelt::toolkit {

void TwoToneSignal(console::Console& c);

}  // namespace quelt::toolkit
