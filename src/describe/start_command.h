#pragma once
// The Start command: settings, description, archive, editor, FILE_ID.DIZ, archiver.
#include "program/program.h"

namespace quelt::describe {

void StartCommand(Program& p);

}  // namespace quelt::describe
