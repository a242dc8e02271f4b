#include "help/instructions.h"

#include <string_view>
#include <vector>

#include "help/help_text.h"
#include "toolkit/glyphs.h"
#include "toolkit/screen_writer.h"
#include "toolkit/text_viewer.h"
#include "ui/attributes.h"
#include "ui/box_styles.h"

namespace quelt::help {

namespace {

toolkit::TextViewerWindow InstructionsWindow() {
  toolkit::TextViewerWindow w;
  w.frame = toolkit::Rect{6, 2, 74, 23};
  w.box_style = ui::kDoubleLine;
  w.title = "QUELT Version 1.02 Instructions";
  w.colours = toolkit::TextViewerColours{ui::kLightGreyOnBlue, ui::kWhiteOnBlue, ui::kLightCyanOnBlue,
                                         ui::kYellowOnBlue, ui::kLightGreyOnBlue};
  w.vertical_scroll_bar = true;
  w.horizontal_scroll_bar = false;
  w.horizontal_scrolling = false;
  w.resizing = false;
  w.zooming = false;
  w.moving = true;
  return w;
}

}  // namespace

void ShowInstructions(Program& p) {
  toolkit::Fill(p.console.video(), toolkit::glyphs::kLightShade, ui::kWhiteOnBlack);
  // The keyboard's auto-repeat would be set to its fastest here; this host
  // has no typematic setting a program may change, so it stays as it is.
  // The click stays on for the rest of the run, on every screen.
  p.toolkit.keys.SetClick(true);

  std::vector<std::string_view> lines(HelpText.begin(), HelpText.end());
  toolkit::TextViewer viewer(p.toolkit, std::move(lines), kHelpLineWidth, InstructionsWindow());
  viewer.Run();
}

}  // namespace quelt::help
