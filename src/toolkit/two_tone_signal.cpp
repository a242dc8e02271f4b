/*
 * Hands the console a fixed pair of tones to play as one attention sound.
 */
#include "toolkit/two_tone_signal.h"

#include <array>

namespace quelt::toolkit {

void TwoToneSignal(console::Console& c) {
  static constexpr std::array<console::Tone, 2> kTones{{{800, 150}, {600, 100}}};
  c.Play(kTones, console::SoundKind::Attention);
}

}  // namespace quelt::toolkit
