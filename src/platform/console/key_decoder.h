#pragma once
// Turns the bytes a terminal sends into console events: DOS key codes and
// mouse events. Pure: bytes and the time they came in, events out; the
// terminal's own sequences come in as a table, so one test covers every
// terminal type without a terminal. The tokenizer cuts the bytes and keeps
// the time; this maps its tokens to what they mean.
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console/console.h"
#include "platform/console/cursor_report.h"
#include "platform/console/key_tokenizer.h"
#include "platform/console/named_keys.h"

namespace quelt::console {

// The escape delay from the ESCDELAY environment variable's value, in
// milliseconds as ncurses reads it; the default when it is unset, not a
// plain number or above kMaxEscapeDelayMs.
inline constexpr int kMaxEscapeDelayMs = 10000;
int EscapeDelayMs(const char* escdelay);

// One sequence of the terminal's own description and the code it stands for.
struct KeySequence {
  std::string bytes;
  int code = 0;
};
using KeyTable = std::vector<KeySequence>;

class KeyDecoder {
 public:
  // How long a partial sequence waits for its rest when the ESCDELAY
  // environment variable does not say: long enough for a sequence split
  // across packets of a remote link, short enough that ESC stays quick.
  static constexpr int kDefaultEscapeDelayMs = 100;
  static constexpr int kOpenReportWaitMs = KeyTokenizer::kOpenReportWaitMs;
  static constexpr std::size_t kMaxSequenceBytes = KeyTokenizer::kMaxSequenceBytes;

  explicit KeyDecoder(KeyTable table = {}, int escape_delay_ms = kDefaultEscapeDelayMs);

  int escape_delay_ms() const { return tokenizer_.escape_delay_ms(); }

  // Bytes read from the terminal at now_ms.
  void Feed(std::string_view bytes, std::uint64_t now_ms) { tokenizer_.Feed(bytes, now_ms); }
  // The next event. Bytes that may still be the start of a longer sequence
  // wait for the rest, however long, until GiveUpIfQuiet gives them up.
  std::optional<Event> Next();
  // Whether Next has an event now; decodes what it can to know.
  bool HasEvent();
  // Tells the decoder that nothing more is readable at now_ms; what it
  // gives up is the tokenizer's to say (KeyTokenizer::GiveUpIfQuiet), and
  // Next returns what the bytes given up make. Call it only after reading
  // all that the terminal has: bytes still waiting to be read may be the
  // sequence's rest.
  void GiveUpIfQuiet(std::uint64_t now_ms);
  // Milliseconds until GiveUpIfQuiet would give up the partial sequence;
  // nothing when no sequence is pending.
  std::optional<int> MsUntilGiveUp(std::uint64_t now_ms) const { return tokenizer_.MsUntilGiveUp(now_ms); }
  bool idle() const { return tokenizer_.idle() && ready_.empty(); }
  // Bytes fed and not yet decoded.
  std::size_t buffered() const { return tokenizer_.buffered(); }
  // Forgets every byte not yet decoded.
  void Discard();
  // The next answer to a question about the cursor's place, in the order
  // they came. Such an answer is never a key: a modified F3 (ESC [ 1 ; m R)
  // is told from it by its row 1, so the questions must be asked with the
  // cursor on another row.
  std::optional<CursorReport> TakeCursorReport();
  // On a single-byte terminal: the CP437 code of each byte 0x80-0xFF (-1:
  // none), read instead of UTF-8. A byte 0x80-0x9F without a character is
  // the terminal's 8-bit control (CSI, OSC, DCS, ...).
  void ReadHighBytesAs(const std::array<std::int16_t, 128>& codes);

 private:
  // The events of one token, in line.
  void Map(const KeyToken& token);
  std::optional<Event> EventOf(const KeyToken& token);
  std::optional<Event> PastedEventOf(const KeyToken& token);
  Event Settle(Event e);

  KeyTokenizer tokenizer_;
  // The codes of the terminal's own sequences, by the tokenizer's number.
  std::vector<int> sequence_codes_;
  // The code of a DEL byte: Backspace, unless the terminal names it another key.
  int del_code_;
  std::optional<std::array<std::int16_t, 128>> high_bytes_;
  std::deque<Event> ready_;
  std::deque<CursorReport> reports_;
  // The button of the last press, for old-style releases that name none.
  Event::Button held_ = Event::Button::None;
};

}  // namespace quelt::console
