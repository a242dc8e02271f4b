#pragma once
// The archive chooser: sets ChosenArchive, or ArchiveQuit when the user leaves.
#include "program/program.h"

namespace quelt::describe {

void ChooseArchive(Program& p);

}  // namespace quelt::describe
