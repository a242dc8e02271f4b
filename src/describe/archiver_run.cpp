#include "describe/archiver_run.h"

#include <string>
#include <vector>

#include "program/records/description_lines.h"
#include "platform/dos/archive_identity_text.h"
#include "platform/base/message_break.h"

namespace quelt::describe {

namespace {
// Ends every line that waits for a key after the archiver's turn.
constexpr std::string_view kPressAnyKey = ". Press any key.";
}  // namespace

std::string VerificationSwitch(std::string_view authenticity_verification) {
  return authenticity_verification == "Y" || authenticity_verification == "y" ? "-! " : "";
}

std::string ArchiverProgram(std::string_view archiver_path) { return std::string(archiver_path) + "\\PKZIP.EXE"; }

std::string ArchiverParameters(std::string_view verification_switch, std::string_view chosen_archive) {
  return "-a " + std::string(verification_switch) + std::string(chosen_archive) + " " +
         std::string(kDescriptionFileName);
}

std::optional<std::string> ArchiverFailureLine(std::string_view program, const dos::ChildResult& r) {
  std::string what = "The archiver " + std::string(program);
  switch (r.how) {
    case dos::ChildResult::How::Exited:
      if (r.code == 0) return std::nullopt;
      what += " ended with exit code " + std::to_string(r.code);
      break;
    case dos::ChildResult::How::Signalled:
      what += " was ended by signal " + std::to_string(r.code);
      if (!r.reason.empty()) what += " (" + r.reason + ")";
      break;
    case dos::ChildResult::How::NotStarted:
      what += " could not be started: " + (r.reason.empty() ? std::string("unknown reason") : r.reason);
      break;
  }
  return what + std::string(kPressAnyKey);
}

ChosenArchiveState CompareChosenArchive(const std::optional<dos::FileIdentity>& chosen,
                                        const std::optional<dos::FileIdentity>& now) {
  if (!chosen) return ChosenArchiveState::NoneChosen;
  if (!now) return ChosenArchiveState::Gone;
  return *chosen == *now ? ChosenArchiveState::Unchanged : ChosenArchiveState::AnotherFile;
}

std::string ArchiveChangedLine(std::string_view chosen_archive, ChosenArchiveState state,
                               const std::optional<std::string>& now_at) {
  std::string what(chosen_archive);
  const bool moved = now_at && *now_at != chosen_archive;
  if (moved && (state == ChosenArchiveState::Gone || state == ChosenArchiveState::AnotherFile))
    return "The name " + what + " no longer names the chosen archive, which is now " + *now_at + "; nothing was added" +
           std::string(kPressAnyKey);
  switch (state) {
    case ChosenArchiveState::Gone: what = "The chosen archive " + what + " no longer exists"; break;
    case ChosenArchiveState::NoneChosen: what += " named no archive when it was chosen"; break;
    case ChosenArchiveState::AnotherFile:
    case ChosenArchiveState::Unchanged: what += " no longer names the archive that was chosen"; break;
  }
  return what + "; nothing was added" + std::string(kPressAnyKey);
}

std::string WithoutKeyPrompt(std::string_view line) {
  std::string out(line);
  if (out.ends_with(kPressAnyKey)) out.replace(out.size() - kPressAnyKey.size(), kPressAnyKey.size(), ".");
  return out;
}

std::optional<std::string> RunArchiverOnChosen(Program& p, dos::AreaLock& area) {
  std::string verification = VerificationSwitch(p.Settings.AuthenticityVerification);
  std::string program = ArchiverProgram(p.Settings.ArchiverPath);
  std::string parameters = ArchiverParameters(verification, p.ChosenArchive);
  // An 8.3 alias of a long name can come to name another archive while the
  // user types (an upload that sorts before it), and an archive can vanish:
  // never add to another one, and never make a new one.
  auto state = CompareChosenArchive(p.ChosenArchiveFile, p.dos.IdentifyFile(p.ChosenArchive));
  if (state != ChosenArchiveState::Unchanged) {
    area.Release();  // nothing runs: no other session waits for this message's key
    const auto now_at = p.ChosenArchiveHeld.WhereNow(p.dos);
    return ArchiveChangedLine(p.ChosenArchive, state, now_at);
  }
  p.console.DiscardTypeAhead();  // keys typed while the description was written must not answer the archiver
  // The names are looked up again where the archiver opens them: the
  // archive checked here and the description just saved go with it, to be
  // checked there (the area is written by uploaders, who may put a link or
  // another file under either name meanwhile).
  std::vector<std::string> identities{dos::IdentityEntry(dos::kArchiveIdentityVariable, *p.ChosenArchiveFile)};
  if (auto saved = p.SavedDescription.identity())
    identities.push_back(dos::IdentityEntry(dos::kDescriptionIdentityVariable, *saved));
  dos::ChildResult result = p.dos.programs.Run(program, parameters, identities, &area);
  area.Release();                // the archiver has ended: the area is free before any message waits for a key
  p.console.DiscardTypeAhead();  // and keys typed while it ran were meant for it, not for QUELT
  return ArchiverFailureLine(program, result);
}

void RunArchiver(Program& p, dos::AreaLock& area) {
  if (p.ArchiveQuit) {
    area.Release();
    return;
  }
  // Handed back first, so the clearing and the archiver's output are on the
  // terminal's own screen.
  p.console.Suspend();
  p.console.ClearScreen();
  if (auto line = RunArchiverOnChosen(p, area)) p.console.ShowLineAndWaitForKey(text::BreakBetweenWords(*line));
  p.console.Resume();
}

void RunArchiver(Program& p) {
  dos::AreaLock none;
  RunArchiver(p, none);
}

}  // namespace quelt::describe
