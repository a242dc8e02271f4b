#pragma once
// The description editor over DescriptionLines; returns on F10.
#include "program/program.h"

namespace quelt::describe {

void EditDescription(Program& p);

}  // namespace quelt::describe
