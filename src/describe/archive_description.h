#pragma once
// The chosen archive's own FILE_ID.DIZ, read into the ten lines.
#include "program/program.h"

namespace quelt::describe {

// Replaces the ten lines with the chosen archive's FILE_ID.DIZ, read as
// FILE_ID.DIZ is read from the disk: its first ten lines, each cut to 45
// characters. The archive is read only, and only if it is still the file
// chosen. An archive without a readable description (none, encrypted,
// damaged) gives the toolkit's beep and leaves the lines as they are.
// True when the lines were replaced.
bool LoadArchiveDescription(Program& p);

}  // namespace quelt::describe
