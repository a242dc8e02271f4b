/*
 * Suspends the console, clears the screen, then gives the signal twice with the cursor hidden, so
 * the underline cursor appears only once both are done.
 */
#include "app/exit_screen.h"

#include "toolkit/two_tone_signal.h"

namespace quelt::app {

void ShowExitScreen(Program& p) {
  p.console.Suspend();
  p.console.SetCursorShape(p.startup_cursor.shape);
  p.console.ClearScreen();
  p.console.SetCursorShape(console::CursorShape::Hidden);
  toolkit::TwoToneSignal(p.console);
  p.console.SetCursor(1, 21);
  toolkit::TwoToneSignal(p.console);
  p.console.SetCursorShape(console::CursorShape::Underline);
}

}  // namespace quelt::app
