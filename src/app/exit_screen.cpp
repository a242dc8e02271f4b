#include "app/exit_screen.h"

#include "ui/signals.h"

namespace quelt::app {

void ShowExitScreen(Program& p) {
  p.console.Suspend();
  p.console.SetCursorShape(p.startup_cursor.shape);
  p.console.ClearScreen();
  p.console.SetCursorShape(console::CursorShape::Hidden);
  ui::TwoToneSignal(p.console);
  p.console.SetCursor(1, 21);
  ui::TwoToneSignal(p.console);
  p.console.SetCursorShape(console::CursorShape::Underline);
}

}  // namespace quelt::app
