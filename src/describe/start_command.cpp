#include "describe/start_command.h"

namespace quelt::describe {

void StartCommand(Program&) {}

}  // namespace quelt::describe
