#pragma once
// One session at a time inserts a description in a files area: FILE_ID.DIZ
// is one name there, and the archiver reads it after the save.
#include <string_view>

#include "platform/dos/area_lock.h"
#include "program/program.h"

namespace quelt::describe {

// Shown on the last row while another session holds the area.
inline constexpr std::string_view kAreaBusyLine =
    "Another session is inserting a description in this area; waiting for it.";

// Takes the lock on the current directory, waiting while another session
// holds it; the line above says why. A directory that can't be locked (one
// that may be entered but not read) is worked in without the lock.
void TakeAreaLock(Program& p, dos::AreaLock& lock);

}  // namespace quelt::describe
