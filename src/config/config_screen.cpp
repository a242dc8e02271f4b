#include "config/config_screen.h"

namespace quelt::config {

void ShowConfigScreen(Program&) {}

}  // namespace quelt::config
