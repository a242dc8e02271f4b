#pragma once
// The toolkit's short beep, 2000 Hz for 100 ms: a refused key, F1 in a menu.
#include "platform/console/console.h"

namespace quelt::toolkit {

void Beep(console::Console& c);

}  // namespace quelt::toolkit
