#pragma once
// Runs a call that must end the program, and gives back how it ended.
#include <gtest/gtest.h>

#include "platform/base/program_end.h"

namespace quelt::testing {

template <typename F>
ProgramEnd EndOf(F&& call) {
  try {
    call();
  } catch (const ProgramEnd& end) {
    return end;
  }
  ADD_FAILURE() << "the program went on";
  return {};
}

}  // namespace quelt::testing
