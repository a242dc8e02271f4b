/*
 * Reads a mouse report's three decimal fields in one pass, checks them, then sorts the button
 * number into a release, move or press; modifier bits are ignored.
 */
#include "platform/console/sgr_mouse.h"

#include <array>

namespace quelt::console {

namespace {

// Bits of the button number: the low two name the button (3 is none), 32
// marks motion, 64 a wheel; 4, 8 and 16 are Shift, Meta and Ctrl.
constexpr int kMotion = 32;
constexpr int kWheel = 64;

Event::Button ButtonOf(int code) {
  switch (code & 3) {
    case 0: return Event::Button::Left;
    case 1: return Event::Button::Middle;
    case 2: return Event::Button::Right;
    default: return Event::Button::None;
  }
}

}  // namespace

std::optional<Event> ParseSgrMouse(std::string_view params, char final_byte) {
  if (final_byte != 'M' && final_byte != 'm') return std::nullopt;
  std::array<int, 3> n{};
  std::size_t field = 0;
  bool digit_seen = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      // Checked before multiplying, so a field peaks at 1000009 and cannot overflow a 32-bit int.
      if (n[field] > 100000) return std::nullopt;
      n[field] = n[field] * 10 + (c - '0');
      digit_seen = true;
    } else if (c == ';' && digit_seen && field < 2) {
      ++field;
      digit_seen = false;
    } else {
      return std::nullopt;
    }
  }
  if (field != 2 || !digit_seen || n[1] < 1 || n[2] < 1) return std::nullopt;
  const int code = n[0];
  // Must precede ButtonOf: the low bits of 64 are 0 and would read as the left button.
  if (code & kWheel) return std::nullopt;
  const Event::Button button = ButtonOf(code);
  if (final_byte == 'm') return Event::Release(n[1], n[2], button);
  // Tested before the None check because motion with no button held is valid: 35 is 32 + 3, a move
  // with Button::None.
  if (code & kMotion) return Event::Move(n[1], n[2], button);
  if (button == Event::Button::None) return std::nullopt;
  return Event::Press(n[1], n[2], button);
}

}  // namespace quelt::console
