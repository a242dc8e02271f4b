#include "help/instructions.h"

namespace quelt::help {

void ShowInstructions(Program&) {}

}  // namespace quelt::help
