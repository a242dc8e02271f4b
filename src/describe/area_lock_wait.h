#pragma once
// One session at a time inserts a description in a files area: FILE_ID.DIZ
// is one name there, and the archiver reads it after the save.
#include <string>
#include <string_view>

#include "platform/dos/area_lock.h"
#include "program/program.h"

namespace quelt::describe {

// Shown on the last two rows while another session holds the area: this
// line, then the holder's line (AreaHolderLine).
inline constexpr std::string_view kAreaBusyLine =
    "Another session is inserting a description in this area; waiting for it.";
inline constexpr std::string_view kEscGivesUp = "ESC gives up.";
// After ESC, on the last row until a key.
inline constexpr std::string_view kGaveUpLine = "Gave up waiting: nothing was written or added. Press any key.";
// Where the area can be held only from this machine, or not at all; each
// before the work goes on, on the last two rows until a key.
inline constexpr std::string_view kNoExclusiveCreateLine =
    "This share cannot create a file exclusively: other machines are not kept out.";
inline constexpr std::string_view kStaleLockStaysLine =
    "A stale lock file here can't be removed: other machines are not kept out.";
inline constexpr std::string_view kNotKeptApartLine =
    "This area can't be locked here: sessions in it are not kept apart.";
inline constexpr std::string_view kGoOnLine = "Press any key to go on.";

// "Held by HOST, process PID, since TIME. ESC gives up.", or only the last
// sentence when the holder is not known.
std::string AreaHolderLine(const std::optional<dos::AreaHolder>& holder);

// Takes the lock on the area, waiting while another session holds it; the
// lines above say why and who. True when the work may go on: the area is
// held, or it can't be held here, which has been said. False when the user
// gave up the wait with ESC; nothing is held then.
bool TakeAreaLock(Program& p, dos::AreaLock& lock);
// The line that says the wait was given up, until a key.
void ShowGaveUp(Program& p);

}  // namespace quelt::describe
