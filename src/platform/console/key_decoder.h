#pragma once
// Turns the bytes a terminal sends into console events: DOS key codes and
// mouse events. Pure: bytes and the time they came in, events out; the
// terminal's own sequences come in as a table, so one test covers every
// terminal type without a terminal.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"

namespace quelt::console {

// The keys that terminals send as sequences, before modifiers.
enum class NamedKey { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del, F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12 };

// The DOS code of a key with xterm's modifier number (1 none, then 1 + the
// sum of Shift 1, Alt 2, Ctrl 4). Ctrl wins over Alt, Alt over Shift; a
// shifted cursor key is the plain key, as on a PC keyboard.
int DosKeyCode(NamedKey key, int modifier = 1);

// One sequence of the terminal's own description and the code it stands for.
struct KeySequence {
  std::string bytes;
  int code = 0;
};
using KeyTable = std::vector<KeySequence>;

class KeyDecoder {
 public:
  // How long a lone ESC waits for the rest of a sequence. Terminals send a
  // whole sequence in one write, so tens of milliseconds tell a key sent as
  // ESC [ ... from the ESC key without making ESC feel slow.
  static constexpr int kEscWaitMs = 40;

  explicit KeyDecoder(KeyTable table = {});

  // Bytes read from the terminal at now_ms.
  void Feed(std::string_view bytes, std::uint64_t now_ms);
  // The next complete event. A sequence still incomplete kEscWaitMs after it
  // began is given up: its ESC becomes a key of its own and the bytes after
  // it are read afresh.
  std::optional<Event> Next(std::uint64_t now_ms);
  // Milliseconds until an incomplete sequence is given up; nothing when no
  // sequence is pending.
  std::optional<int> MsUntilGiveUp(std::uint64_t now_ms) const;
  bool idle() const { return pending_.empty(); }
  // On a single-byte terminal: the CP437 code of each byte 0x80-0xFF (-1:
  // none), read instead of UTF-8.
  void ReadHighBytesAs(const std::array<std::int16_t, 128>& codes) { high_bytes_ = codes; }

 private:
  struct Step {
    std::size_t consumed = 0;  // 0: more bytes are needed
    std::optional<Event> event;
  };
  Step Decode(bool give_up) const;
  Step DecodeEscape(bool give_up) const;
  Step DecodeCsi(bool give_up) const;
  Step DecodeSs3(bool give_up) const;
  Step DecodeUtf8(bool give_up) const;

  KeyTable table_;
  std::string pending_;
  std::optional<std::array<std::int16_t, 128>> high_bytes_;
  std::uint64_t pending_since_ = 0;
  std::uint64_t last_feed_ = 0;
  // The button of the last press, for old-style releases that name none.
  Event::Button held_ = Event::Button::None;
};

}  // namespace quelt::console
