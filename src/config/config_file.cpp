#include "config/config_file.h"

namespace quelt::config {

void LocateConfig(Program&) {}

void EnsureConfig(Program&) {}

void LoadSettings(Program&) {}

void SaveSettings(Program&) {}

}  // namespace quelt::config
