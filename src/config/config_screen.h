#pragma once
// The configuration screen: the four settings in a form, saved with F10.
#include "program/program.h"

namespace quelt::config {

void ShowConfigScreen(Program& p);

}  // namespace quelt::config
