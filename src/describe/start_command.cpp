#include "describe/start_command.h"

#include "config/config_file.h"
#include "config/line_ends_notice.h"
#include "describe/archive_chooser.h"
#include "describe/archiver_run.h"
#include "describe/area_lock_wait.h"
#include "describe/description_editor.h"
#include "describe/description_file.h"
#include "describe/missing_archiver_notice.h"

namespace quelt::describe {

void StartCommand(Program& p) {
  config::EnsureConfig(p);
  config::LoadSettings(p);
  config::ReportUnixLineEndsAtStart(p);
  ReportMissingArchiverAtStart(p);
  ResetFirstLine(p);
  LoadDescriptionFile(p);
  ChooseArchive(p);
  if (!p.ArchiveQuit) EditDescription(p);
  // FILE_ID.DIZ is one name in the area: from the save until the archiver
  // has read it, no other session may write it.
  dos::AreaLock area;
  if (TakeAreaLock(p, area)) {
    // Written also when the user left the chooser: the buffer as loaded.
    SaveDescriptionFile(p);
    // Releases the area as soon as the archiver has ended, or at once.
    RunArchiver(p, area);
  } else {
    // Given up with ESC: nothing written, nothing added.
    ShowGaveUp(p);
  }
  p.console.SetPointerVisible(false);
}

}  // namespace quelt::describe
