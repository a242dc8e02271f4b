#include "describe/description_file.h"

namespace quelt::describe {

void ResetFirstLine(Program&) {}

void LoadDescriptionFile(Program&) {}

void SaveDescriptionFile(Program&) {}

}  // namespace quelt::describe
