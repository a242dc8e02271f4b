/*
 * Warns when a setting contains a line feed, in two ways that share one test and one colour
 * choice. ReportUnixLineEndsAtStart draws a box and waits for a key; DrawUnixLineEndsLine writes a
 * single line and returns at once, and has to run after the configuration screen is drawn, whose
 * background fill would cover it.
 */
#include "config/line_ends_notice.h"

#include <string>

#include "toolkit/screen_writer.h"
#include "ui/attributes.h"
#include "ui/box_styles.h"

namespace quelt::config {

namespace {

constexpr std::string_view kPressAnyKey = "Press any key to go on";

bool HoldsLineFeed(std::string_view entry) { return entry.find('\n') != std::string_view::npos; }

// White on red in colour; reverse video on a monochrome display.
std::uint8_t NoticeAttribute(const Program& p) {
  return p.toolkit.colour() ? ui::kWhiteOnRed : ui::Attribute(ui::kBlack, ui::kLightGrey);
}

}  // namespace

bool SettingsHoldLineFeed(const Settings& s) {
  return HoldsLineFeed(s.ProgramPath) || HoldsLineFeed(s.ArchiverPath) || HoldsLineFeed(s.AuthenticityVerification) ||
         HoldsLineFeed(s.DefaultZipComment);
}

void ReportUnixLineEndsAtStart(Program& p) {
  if (!SettingsHoldLineFeed(p.Settings)) return;
  auto& vm = p.console.video();
  const std::uint8_t attr = NoticeAttribute(p);
  // Four more columns than the text: a border and a blank on either side.
  const int width = static_cast<int>(kUnixLineEndsAtStart.size()) + 4;
  const int c1 = toolkit::CentredStart(1, 80, width);
  const toolkit::Rect box{c1, 10, c1 + width - 1, 13};
  toolkit::DrawBox(vm, box, ui::kDoubleLine, attr);
  toolkit::WriteCentred(vm, 11, attr, kUnixLineEndsAtStart);
  toolkit::WriteCentred(vm, 12, attr, kPressAnyKey);
  // The key itself is ignored, and the box is left on the screen for later drawing to cover.
  p.toolkit.keys.Read();
}

void DrawUnixLineEndsLine(Program& p) {
  if (!SettingsHoldLineFeed(p.Settings)) return;
  toolkit::WriteCentred(p.console.video(), kUnixLineEndsRow, NoticeAttribute(p), kUnixLineEndsOnConfigScreen);
}

}  // namespace quelt::config
