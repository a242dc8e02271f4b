/*
 * Draws a two-row message box directly over the screen, without saving what lay beneath, and holds
 * the caller until input arrives.
 */
#include "ui/start_notice.h"

#include "toolkit/screen_writer.h"
#include "ui/attributes.h"
#include "ui/box_styles.h"

namespace quelt::ui {

namespace {
constexpr std::string_view kPressAnyKey = "Press any key to go on";
}  // namespace

std::uint8_t NoticeAttribute(bool colour) { return colour ? kWhiteOnRed : Attribute(kBlack, kLightGrey); }

void ShowNoticeUntilKey(toolkit::Toolkit& tk, std::string_view line) {
  auto& vm = tk.video();
  const std::uint8_t attr = NoticeAttribute(tk.colour());
  // Two frame columns plus a blank inside each: a 76-character line gives 80, the full screen
  // width.
  const int width = static_cast<int>(line.size()) + 4;
  const int c1 = toolkit::CentredStart(1, 80, width);
  toolkit::DrawBox(vm, toolkit::Rect{c1, 10, c1 + width - 1, 13}, kDoubleLine, attr);
  toolkit::WriteCentred(vm, 11, attr, line);
  toolkit::WriteCentred(vm, 12, attr, kPressAnyKey);
  // The result is dropped: any input will do.
  tk.keys.Read();
}

}  // namespace quelt::ui
