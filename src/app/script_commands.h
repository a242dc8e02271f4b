#pragma once
// `quelt --insert` and `quelt --show`: the description added to an archive,
// or an archive's description printed, without the full screen. Each
// returns the exit code: 0 done, 1 refused or failed (one line on standard
// error for each problem), 2 for wrong use.
#include "app/command_line.h"
#include "platform/dos/dos.h"

namespace quelt::app {

int InsertCommand(dos::Dos& dos, const CommandLine& line);
int ShowCommand(const CommandLine& line);

}  // namespace quelt::app
