#pragma once
// `quelt --insert`: what Start does, without a terminal. The description
// is given whole; the rest is Start's own: QUELT.CFG found and read, the
// archive held by its identity, the files area locked from the save of
// FILE_ID.DIZ until the archiver has returned, the archiver run with the
// same command line and environment, and the same lines where it fails.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "describe/script_description.h"
#include "program/program.h"

namespace quelt::describe {

struct ScriptResult {
  int exit_code = 0;               // 0 added, 1 refused or failed
  std::vector<std::string> lines;  // one per problem, for standard error
};

// Inserts `text` into the archive `archive` (a DOS path). `say` is told at
// once, before the wait, when another session holds the files area.
ScriptResult InsertDescription(Program& p, std::string_view archive, const FittedDescription& text,
                               const std::function<void(std::string_view)>& say);

}  // namespace quelt::describe
