#include "config/config_file.h"

#include <array>
#include <limits>
#include <string>

#include "config/config_screen.h"
#include "config/config_search.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/text_file.h"

namespace quelt::config {

namespace {

using dos::Check;
using dos::CodeLocation;

// Each file operation is checked where it returns, with its own location in
// the report.
constexpr CodeLocation kLoadOpen{0x12A4, 0x0041};
constexpr std::array<CodeLocation, 4> kLoadRead{
    {{0x12A4, 0x0077}, {0x12A4, 0x0093}, {0x12A4, 0x00AF}, {0x12A4, 0x00CB}}};
constexpr CodeLocation kLoadClose{0x12A4, 0x00E6};
constexpr CodeLocation kSaveCreate{0x12A4, 0x0152};
constexpr std::array<CodeLocation, 4> kSaveWrite{
    {{0x12A4, 0x0189}, {0x12A4, 0x01B0}, {0x12A4, 0x01D7}, {0x12A4, 0x01FE}}};
constexpr CodeLocation kSaveClose{0x12A4, 0x021D};

// Each line is read whole: the directories keep it all (a cut path names
// another directory), the two answers keep what fits.
constexpr std::size_t kWholeLine = std::numeric_limits<std::size_t>::max();

}  // namespace

std::optional<std::string> FindConfig(dos::Dos& dos) {
  std::string current = dos.current_dir.Path();
  auto query = [&](const std::string& name) { return dos.GetAttributes(name); };
  // The current directory comes first, and is looked at before PATH is
  // read: putting each of PATH's host directories in DOS form takes a
  // look at its parents' names.
  auto found = FirstConfigCandidate("", query);
  if (!found) found = FirstConfigCandidate(dos.environment.Get("PATH"), query);
  if (!found) return std::nullopt;
  return ExpandPath(*found, current);
}

void LocateConfig(Program& p) { p.ConfigPath = FindConfig(p.dos).value_or(""); }

void EnsureConfig(Program& p) {
  if (auto found = FindConfig(p.dos)) {
    p.ConfigPath = *found;
    return;
  }
  ShowConfigScreen(p);
  // The screen may have saved a file that the search now finds; ConfigPath
  // names it, or stays empty so that LoadSettings keeps what the form left.
  LocateConfig(p);
}

void LoadSettings(Program& p) {
  // Without a file there is nothing to read: the settings stay as the
  // configuration screen left them (never read from the standard input).
  if (p.ConfigPath.empty()) return;
  dos::TextFile file(p.dos);
  Check(file.OpenRead(p.ConfigPath), kLoadOpen, file);
  std::array<std::string, 4> lines;
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = Check(file.ReadLine(kWholeLine), kLoadRead[i], file);
  p.Settings.ProgramPath = lines[0];
  p.Settings.ArchiverPath = lines[1];
  p.Settings.AuthenticityVerification = lines[2];
  p.Settings.DefaultZipComment = lines[3];
  Check(file.Close(), kLoadClose, file);
}

void SaveSettings(Program& p) {
  // No backslash is added or removed: the directory is taken as entered.
  const std::string name = p.Settings.ProgramPath + "\\" + std::string(kConfigFileName);
  const std::array<std::string_view, 4> entries{p.Settings.ProgramPath, p.Settings.ArchiverPath,
                                                p.Settings.AuthenticityVerification, p.Settings.DefaultZipComment};
  dos::TextFile file(p.dos);
  // QUELT.CFG is the sysop's own file: a link of that name is written
  // through, as editors do, and stays a link.
  Check(file.Create(name, io::LinkPolicy::WriteThroughLink), kSaveCreate, file);
  for (std::size_t i = 0; i < entries.size(); ++i) Check(file.WriteLine(entries[i]), kSaveWrite[i], file);
  Check(file.Close(), kSaveClose, file);
}

}  // namespace quelt::config
