/*
 * Repeats menu and command, with p.MenuChoice carrying the chosen row to the switch and then to
 * the loop test.
 */
#include "app/main_loop.h"

#include "app/exit_screen.h"
#include "app/main_menu.h"
#include "config/config_screen.h"
#include "describe/start_command.h"
#include "help/instructions.h"
#include "toolkit/glyphs.h"
#include "toolkit/screen_writer.h"
#include "ui/attributes.h"

namespace quelt::app {

int RunMainLoop(Program& p) {
  // Tested before the first menu too: if MenuChoice already holds kExitRow, nothing is drawn and 0
  // is returned.
  while (p.MenuChoice != kExitRow) {
    toolkit::Fill(p.console.video(), toolkit::glyphs::kDarkShade, ui::kLightGreyOnBlack);
    p.MenuChoice = static_cast<std::uint8_t>(ShowMainMenu(p));
    switch (p.MenuChoice) {
      case kStartRow: describe::StartCommand(p); break;
      case kInstructionsRow: help::ShowInstructions(p); break;
      case kExitRow: ShowExitScreen(p); break;
      case kConfigureRow: config::ShowConfigScreen(p); break;
      default: break;
    }
  }
  return 0;
}

}  // namespace quelt::app
