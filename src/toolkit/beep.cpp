/*
 * Plays one fixed tone through the console, marked as an attention sound.
 */
#include "toolkit/beep.h"

#include <array>

namespace quelt::toolkit {

void Beep(console::Console& c) {
  static constexpr std::array<console::Tone, 1> kBeep{{{2000, 100}}};
  c.Play(kBeep, console::SoundKind::Attention);
}

}  // namespace quelt::toolkit
