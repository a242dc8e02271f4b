#include "describe/archive_chooser.h"

namespace quelt::describe {

void ChooseArchive(Program& p) { p.ArchiveQuit = true; }

}  // namespace quelt::describe
