#pragma once
// Runs the archiver to add FILE_ID.DIZ to the chosen archive.
#include <optional>
#include <string>
#include <string_view>

#include "program/program.h"
#include "platform/dos/area_lock.h"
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
// Whether the chosen archive's name still names the file chosen: the file
// the entry named when the user chose it (`chosen`) against the file the
// name names now (`now`). Only existing archives are chosen, so a name that
// names no file, then or now, never counts as unchanged.
enum class ChosenArchiveState { Unchanged, Gone, AnotherFile, NoneChosen };
ChosenArchiveState CompareChosenArchive(const std::optional<dos::FileIdentity>& chosen,
                                        const std::optional<dos::FileIdentity>& now);
// The line shown instead of a run when the archive is not the one chosen;
// `now_at`, where known, is the name the chosen file has now (the name chosen
// lost it to another file, or to none).
std::string ArchiveChangedLine(std::string_view chosen_archive, ChosenArchiveState state,
                               const std::optional<std::string>& now_at = std::nullopt);

// Runs the archiver on the chosen archive when it is still the file chosen.
// Nothing when the run succeeded; otherwise the line that tells why nothing
// was added (the archive changed, or the run failed), ending in the prompt
// for a key. `area`, held by the caller, is held for the archiver while it
// runs and released as soon as it has ended or is not run.
std::optional<std::string> RunArchiverOnChosen(Program& p, dos::AreaLock& area);
// The line without the prompt for a key, for a run that waits for none.
std::string WithoutKeyPrompt(std::string_view line);

// Unless the user left the chooser without a choice: clears the screen,
// hands the terminal to the archiver and waits for it. A failed run says so
// in one line under the archiver's own output and waits for a key. `area`,
// held by the caller, is held for the archiver while it runs and released
// as soon as it has ended or is not run, before any line waits for a key.
void RunArchiver(Program& p, dos::AreaLock& area);
// The same where no area is held.
void RunArchiver(Program& p);

}  // namespace quelt::describe
