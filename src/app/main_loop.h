#pragma once
#include "program/program.h"

namespace quelt::app {

// The background, the main menu and the chosen command, over and over until
// Exit. Returns the program's exit code.
int RunMainLoop(Program& p);

}  // namespace quelt::app
