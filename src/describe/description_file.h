#pragma once
// The description buffer and FILE_ID.DIZ in the current directory.
#include "program/program.h"

namespace quelt::describe {

// Line 1 becomes the default text; lines 2 to 10 stay.
void ResetFirstLine(Program& p);
// Reads an existing FILE_ID.DIZ over all ten lines.
void LoadDescriptionFile(Program& p);
// Writes the non-empty lines to FILE_ID.DIZ.
void SaveDescriptionFile(Program& p);

}  // namespace quelt::describe
