/*
 * Builds the main menu afresh on each call, runs it and returns the result of Run, which the main
 * loop compares with the row constants. Hotkeys and messages are attached by row number, so the
 * rows must be added in the order of those constants.
 */
#include "app/main_menu.h"

#include "toolkit/popup_menu.h"
#include "ui/attributes.h"
#include "ui/box_styles.h"

namespace quelt::app {

int ShowMainMenu(Program& p) {
  toolkit::PopupMenu MainMenu(p.toolkit);
  MainMenu.AddRow(" ~S~tart Program          ");
  MainMenu.AddRow(" ~I~nstructions           ");
  MainMenu.AddRow(" ~E~xit Program           ");
  // The separator takes up row 4, which is why kConfigureRow is 5.
  MainMenu.AddRow("-");
  MainMenu.AddRow(" ~C~onfigure Program      ");
  MainMenu.SetHotkey(kStartRow, 'S');
  MainMenu.SetHotkey(kInstructionsRow, 'I');
  MainMenu.SetHotkey(kExitRow, 'E');
  MainMenu.SetHotkey(kConfigureRow, 'C');
  MainMenu.SetMessage(kStartRow, " Start QUELT Version 1.02 Program ");
  MainMenu.SetMessage(kInstructionsRow, "  Display Instructions for QUELT ");
  MainMenu.SetMessage(kExitRow, " Exit QUELT Version 1.02 Program ");
  MainMenu.SetMessage(kConfigureRow, " Configure QUELT for your System ");
  MainMenu.SetMessagePosition(23, 20);
  MainMenu.SetColours(ui::kYellowOnBlue, ui::kWhiteOnLightGrey, ui::kWhiteOnBlue, ui::kGreenOnBlue,
                      ui::kLightRedOnBlue);
  MainMenu.SetFrame(ui::kSingleSidesDoubleTop, "  Main Menu ");
  MainMenu.SetInitialRow(kStartRow);
  MainMenu.SetEscEnds(false);
  return MainMenu.Run();
}

}  // namespace quelt::app
