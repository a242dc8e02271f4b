/*
 * One test over the settings decides both notices: the box at start, which holds the program until
 * it is answered, and the line on the configuration screen, which doesn't wait.
 */
#include "config/line_ends_notice.h"

#include <string>

#include "toolkit/screen_writer.h"
#include "ui/start_notice.h"

namespace quelt::config {

namespace {

bool HoldsLineFeed(std::string_view entry) { return entry.find('\n') != std::string_view::npos; }

}  // namespace

bool SettingsHoldLineFeed(const Settings& s) {
  return HoldsLineFeed(s.ProgramPath) || HoldsLineFeed(s.ArchiverPath) || HoldsLineFeed(s.AuthenticityVerification) ||
         HoldsLineFeed(s.DefaultZipComment);
}

void ReportUnixLineEndsAtStart(Program& p) {
  if (SettingsHoldLineFeed(p.Settings)) ui::ShowNoticeUntilKey(p.toolkit, kUnixLineEndsAtStart);
}

// Called after the settings are loaded and the background is filled, which would paint over the
// line.
void DrawUnixLineEndsLine(Program& p) {
  if (!SettingsHoldLineFeed(p.Settings)) return;
  toolkit::WriteCentred(p.console.video(), kUnixLineEndsRow, ui::NoticeAttribute(p.toolkit.colour()),
                        kUnixLineEndsOnConfigScreen);
}

}  // namespace quelt::config
