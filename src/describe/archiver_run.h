#pragma once
// Runs the archiver to add FILE_ID.DIZ to the chosen archive.
#include <optional>
#include <string>
#include <string_view>

#include "app/program.h"
#include "platform/dos/dos.h"

namespace quelt::describe {

// "-! " when the setting is exactly "Y" or "y", else empty.
std::string VerificationSwitch(std::string_view authenticity_verification);
// The archiver's DOS path: the directory as it stands, then "\PKZIP.EXE".
std::string ArchiverProgram(std::string_view archiver_path);
// "-a ", the switch, the archive, " FILE_ID.DIZ". Never cut: a shortened
// path would name another archive.
std::string ArchiverParameters(std::string_view verification_switch, std::string_view chosen_archive);
// The line that tells why the run failed, or nothing when it succeeded.
std::optional<std::string> ArchiverFailureLine(std::string_view program, const dos::ChildResult& result);
// The line shown instead of a run when the chosen name has come to name
// another file (or none).
std::string ArchiveChangedLine(std::string_view chosen_archive);

// Unless the user left the chooser without a choice: clears the screen,
// hands the terminal to the archiver and waits for it. A failed run says so
// in one line under the archiver's own output and waits for a key.
void RunArchiver(Program& p);

}  // namespace quelt::describe
