/*
 * Passes each call straight to the toolkit, which rewraps the caller's lines in place.
 */
#pragma once
// The word-wrap rule's three operations as the fuzzer calls them.
#include <string>
#include <vector>

#include "toolkit/word_wrap.h"

namespace quelt::fuzz {

using WrapPos = toolkit::TextPos;

inline void WrapOnOpening(std::vector<std::string>& lines, int width, WrapPos* cursor) {
  toolkit::ReflowOnOpening(lines, width, cursor);
}
// Line `changed` may come in one character over `width`; the others already fit.
inline void WrapAfterEdit(std::vector<std::string>& lines, int changed, int width, WrapPos* cursor, bool from_above) {
  toolkit::ReflowAfterEdit(lines, changed, width, cursor, from_above);
}
// `at` is a copy, so the caller must store the result to move its cursor.
inline WrapPos WrapBreakLine(std::vector<std::string>& lines, WrapPos at, int width) {
  return toolkit::BreakLine(lines, at, width);
}

}  // namespace quelt::fuzz
