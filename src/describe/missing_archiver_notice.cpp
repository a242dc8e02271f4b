/*
 * Builds and shows a one-line notice at start when the configured archiver can't be found.
 * ReportMissingArchiverAtStart decides whether there is anything to say. MissingArchiverLine fits
 * the wording to the notice width, shortening first the name of the configuration file and then
 * the archiver's path.
 */
#include "describe/missing_archiver_notice.h"

#include <algorithm>

#include "config/line_ends_notice.h"
#include "describe/archiver_run.h"
#include "ui/start_notice.h"

namespace quelt::describe {

namespace {

constexpr std::string_view kElided = "...";

std::string Line(std::string_view program, std::string_view config) {
  return std::string(program) + " is missing (" + std::string(config) + "): mend it in Configure";
}

// The end of the path, behind "...", in `width` characters.
std::string PathEnd(std::string_view path, int width) {
  // The dots count towards the width: 20 leaves 17 characters of path. A width below 3 keeps none
  // of it, since a negative value would turn huge in the cast.
  const auto keep = static_cast<std::size_t>(std::max(width - static_cast<int>(kElided.size()), 0));
  return std::string(kElided) + std::string(path.substr(path.size() - std::min(keep, path.size())));
}

}  // namespace

std::string MissingArchiverLine(std::string_view program, std::string_view config_path, config::ConfigPlace place) {
  std::string config;
  switch (place) {
    case config::ConfigPlace::NotFound: config = "no QUELT.CFG found"; break;
    case config::ConfigPlace::CurrentDirectory: config = "QUELT.CFG here"; break;
    case config::ConfigPlace::AlongPath: config = std::string(config_path) + " on PATH"; break;
  }
  std::string line = Line(program, config);
  if (static_cast<int>(line.size()) <= ui::kNoticeLineLongest) return line;
  // The file's own name says it was found along PATH; the archiver's path
  // keeps its end, where the directories differ most.
  if (place == config::ConfigPlace::AlongPath) config = "QUELT.CFG on PATH";
  line = Line(program, config);
  // The path gives up exactly the excess: 7 characters too many turn a 40-character path into 33,
  // of which the dots take 3.
  const int over = static_cast<int>(line.size()) - ui::kNoticeLineLongest;
  if (over <= 0) return line;
  return Line(PathEnd(program, static_cast<int>(program.size()) - over), config);
}

void ReportMissingArchiverAtStart(Program& p) {
  if (config::SettingsHoldLineFeed(p.Settings)) return;
  const std::string program = ArchiverProgram(p.Settings.ArchiverPath);
  if (p.dos.programs.HostPathOf(program)) return;
  const auto place = config::PlaceOfConfig(p.ConfigPath, p.dos.current_dir.Path());
  ui::ShowNoticeUntilKey(p.toolkit, MissingArchiverLine(program, p.ConfigPath, place));
}

}  // namespace quelt::describe
