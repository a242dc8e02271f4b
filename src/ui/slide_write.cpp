#include "ui/slide_write.h"

#include <array>

#include "toolkit/screen_writer.h"

namespace quelt::ui {

void SlideWrite(console::Console& c, int col, int row, std::uint8_t attr, std::string_view text) {
  static constexpr std::array<console::Tone, 1> kClick{{{500, 20}}};
  // Step k shows the last k characters at the start column, so the text
  // seems to push out of that column to the right.
  for (std::size_t shown = 1; shown <= text.size(); ++shown) {
    toolkit::WriteText(c.video(), col, row, attr, text.substr(text.size() - shown));
    c.Play(kClick, console::SoundKind::Click);
    c.Wait(30);
  }
}

}  // namespace quelt::ui
