#pragma once
// The console's results: a value, or why the terminal can't be had, in words
// for the one line the program prints before it ends.
#include <string>

#include "platform/base/expected.h"

namespace quelt::console {

template <class T>
using Result = Expected<T, std::string>;

}  // namespace quelt::console
