#pragma once
#include "program/program.h"

namespace quelt::app {

// Hands the terminal back as the program found it and leaves a cleared
// screen with the underline cursor at column 1, row 21.
void ShowExitScreen(Program& p);

}  // namespace quelt::app
