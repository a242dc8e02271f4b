/*
 * Carries one insert from settings to archiver without a screen, each step leaving its result in
 * Program for the next. The settings and archive checks come before the area lock and the save, so
 * what they refuse never gets as far as writing the description. Failures come back as lines in
 * the result; only the wait for the lock is told through `say`.
 */
#include "describe/script_insert.h"

#include <chrono>
#include <thread>

#include "config/config_file.h"
#include "config/line_ends_notice.h"
#include "describe/archiver_run.h"
#include "describe/area_lock_wait.h"
#include "describe/description_file.h"
#include "platform/base/file_attributes.h"
#include "platform/dos/area_lock.h"

namespace quelt::describe {

namespace {

// How often a waiting insert tries the files area's lock again.
constexpr std::chrono::milliseconds kRetry{100};

ScriptResult Refused(std::string line) { return ScriptResult{1, {std::move(line)}}; }

}  // namespace

ScriptResult InsertDescription(Program& p, std::string_view archive, const FittedDescription& text,
                               const std::function<void(std::string_view)>& say) {
  config::LocateConfig(p);
  if (p.ConfigPath.empty())
    return Refused("no QUELT.CFG in the files area or along PATH (run quelt to make one); nothing was added");
  config::LoadSettings(p);
  if (config::SettingsHoldLineFeed(p.Settings)) return Refused(std::string(config::kUnixLineEndsAtStart));

  // The archive is held by what it is, as the chooser holds the one chosen.
  p.ChosenArchive = archive;
  p.ChosenArchiveFile = p.dos.IdentifyFile(archive);
  const auto attributes = p.dos.GetAttributes(archive);
  // Attributes 0x20 pass, as 0x20 & 0x10 is 0; 0x10 or 0x30 marks a directory and is refused.
  if (!p.ChosenArchiveFile || !attributes || (*attributes & file_attr::kDirectory) != 0)
    return Refused(std::string(archive) + " is no archive; nothing was added");
  p.ChosenArchiveHeld.Hold(p.dos, archive, *p.ChosenArchiveFile);
  p.DescriptionLines = text.lines;

  dos::AreaLock area;
  if (area.TryTake() == dos::AreaLock::Outcome::Busy) {
    // Said once, outside the loop, which then retries every 100 ms without a time limit.
    say(kAreaBusyLine);
    while (area.TryTake() == dos::AreaLock::Outcome::Busy) std::this_thread::sleep_for(kRetry);
  }
  SaveDescriptionFile(p);
  auto failure = RunArchiverOnChosen(p, area);
  if (failure) return Refused(WithoutKeyPrompt(*failure));
  return ScriptResult{};
}

}  // namespace quelt::describe
