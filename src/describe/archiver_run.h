#pragma once
// Runs the archiver to add FILE_ID.DIZ to the chosen archive.
#include "app/program.h"

namespace quelt::describe {

void RunArchiver(Program& p);

}  // namespace quelt::describe
