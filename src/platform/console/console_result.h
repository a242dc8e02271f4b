#pragma once
// The console's one way to fail: a value, or why the terminal can't be had,
// in words for the one line the program prints before it ends. Every step of
// getting the terminal returns one. Once the console runs there is nobody to
// return to: a screen waiting for a key cannot go on without a terminal, so
// the one failure left, the terminal gone, ends the program as a ProgramEnd
// (TerminalInput::InputEnded), the way every layer ends it from inside a wait.
#include <string>

#include "platform/base/expected.h"

namespace quelt::console {

template <class T>
using Result = Expected<T, std::string>;

}  // namespace quelt::console
