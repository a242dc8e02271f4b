#pragma once
// How the archiver's steps fail: with a problem, the rest of a sentence that
// begins with the name of what could not be used ("is damaged: the entry
// README has no local header at byte 0"), which the update turns into its
// line for the user.
#include <string>

#include "platform/base/expected.h"

namespace quelt::pkzip {

using Problem = std::string;
template <class T = void>
using Result = Expected<T, Problem>;

}  // namespace quelt::pkzip
