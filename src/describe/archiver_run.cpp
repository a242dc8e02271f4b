#include "describe/archiver_run.h"

namespace quelt::describe {

void RunArchiver(Program&) {}

}  // namespace quelt::describe
