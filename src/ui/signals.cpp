/*
 * Forwards to the toolkit's signal; without the qualifier it would call itself.
 */
#include "ui/signals.h"

#include "toolkit/two_tone_signal.h"

namespace quelt::ui {

void TwoToneSignal(console::Console& c) { toolkit::TwoToneSignal(c); }

}  // namespace quelt::ui
