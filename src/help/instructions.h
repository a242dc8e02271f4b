#pragma once
// The built-in instructions in a scrolling window.
#include "program/program.h"

namespace quelt::help {

void ShowInstructions(Program& p);

}  // namespace quelt::help
