#pragma once
// The key sequences a terminal type sends, read from its terminfo entry by
// capability name (kf5, kNXT5, ...), for the key decoder.
#include <string>

#include "platform/console/key_decoder.h"

namespace quelt::console {

// The table of the terminal ncurses has set up now.
KeyTable KeyTableOfCurrentTerminal();
// The table of a terminal type by name, without touching any terminal;
// empty when the type is unknown.
KeyTable KeyTableOf(const std::string& term);

}  // namespace quelt::console
