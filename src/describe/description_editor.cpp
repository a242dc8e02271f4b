#include "describe/description_editor.h"

namespace quelt::describe {

void EditDescription(Program&) {}

}  // namespace quelt::describe
