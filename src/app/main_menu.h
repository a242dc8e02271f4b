#pragma once
// The main menu: Start, Instructions, Exit, a separator, Configure.
#include "program/program.h"

namespace quelt::app {

inline constexpr int kStartRow = 1;
inline constexpr int kInstructionsRow = 2;
inline constexpr int kExitRow = 3;
inline constexpr int kConfigureRow = 5;

// Builds MainMenu, waits for a choice and closes it; returns the chosen row.
int ShowMainMenu(Program& p);

}  // namespace quelt::app
