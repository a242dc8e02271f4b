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
#include "platform/console/cursor_report.h"

namespace quelt::console {

// The keys that terminals send as sequences, before modifiers.
enum class NamedKey {
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12
};

// The DOS code of a key with xterm's modifier number (1 none, then 1 + the
// sum of Shift 1, Alt 2, Ctrl 4). Ctrl wins over Alt, Alt over Shift; a
// shifted cursor key is the plain key, as on a PC keyboard.
int DosKeyCode(NamedKey key, int modifier = 1);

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
  // How long an open mouse report (ESC [ < and its digits and semicolons)
  // and a bracketed paste wait for their rest. Nobody types ESC [ < by
  // hand, so what has begun so is the terminal's, cut by the link: a lost
  // TCP segment comes again after the retransmission timeout, 200 ms at
  // the least and doubling with each loss, more on a link far away. Any
  // byte that cannot continue the report ends it at once, so waiting this
  // long never holds typed keys back; it only decides when a report that
  // will never be finished is forgotten.
  static constexpr int kOpenReportWaitMs = 3000;

  explicit KeyDecoder(KeyTable table = {}, int escape_delay_ms = kDefaultEscapeDelayMs);

  int escape_delay_ms() const { return escape_delay_ms_; }

  // Bytes read from the terminal at now_ms.
  void Feed(std::string_view bytes, std::uint64_t now_ms);
  // The next event. Bytes that may still be the start of a longer sequence
  // wait for the rest, however long, until GiveUpIfQuiet gives them up.
  std::optional<Event> Next();
  // Whether Next has an event now; decodes what it can to know.
  bool HasEvent();
  // Tells the decoder that nothing more is readable at now_ms. If no byte
  // has come for the escape delay, the partial sequence is given up: its ESC
  // becomes a key of its own and the bytes after it are read afresh, and
  // Next returns what they make. The same holds for a string a terminal
  // sends (OSC, DCS, APC, PM) that has not ended: a terminal sends one in a
  // burst, a person types with pauses, so the bytes were typed. An open
  // mouse report and a paste wait kOpenReportWaitMs instead. Call it only
  // after reading all that the terminal has: bytes still waiting to be read
  // may be the sequence's rest.
  void GiveUpIfQuiet(std::uint64_t now_ms);
  // Milliseconds until GiveUpIfQuiet would give up the partial sequence;
  // nothing when no sequence is pending.
  std::optional<int> MsUntilGiveUp(std::uint64_t now_ms) const;
  bool idle() const { return pending_.size() == head_ && ready_.empty(); }
  // Bytes fed and not yet decoded.
  std::size_t buffered() const { return pending_.size() - head_; }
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
  void ReadHighBytesAs(const std::array<std::int16_t, 128>& codes) { high_bytes_ = codes; }

  // The most parameter and intermediate bytes a control sequence may have:
  // a longer one is no key and no report, and its rest is skipped as it
  // comes, so that each byte is looked at a bounded number of times.
  static constexpr std::size_t kMaxSequenceBytes = 64;
  // The most bytes of a string (OSC, DCS, APC, PM) kept until it ends or
  // goes quiet; a longer one is a terminal's, and its rest is skipped as it
  // comes.
  static constexpr std::size_t kMaxStringBytes = 1024;

 private:
  // What the bytes after a step are, until they end.
  enum class Skip {
    None,
    SequenceRest,  // the parameters and final byte of an overlong control sequence
    String,        // a string the terminal sends (OSC, DCS, APC, PM), up to BEL or ST
    Paste,         // pasted text, up to the end of the paste: characters, never keys
  };
  struct Step {
    std::size_t consumed = 0;  // 0: more bytes are needed
    std::optional<Event> event;
    Skip then = Skip::None;
    std::optional<CursorReport> report = std::nullopt;
  };
  // Bytes a skip passes over, and whether what it skips ends there.
  struct Skipped {
    std::size_t bytes = 0;
    bool ended = false;
  };
  Event Settle(Event e);
  // Decodes one step of the pending bytes, its event and report put in
  // line; false when nothing more can be decoded yet.
  bool DecodeOne(bool give_up);
  // How long the pending bytes may go without a byte before they are given up.
  std::uint64_t QuietLimitMs() const;
  std::string_view Undecoded() const { return std::string_view(pending_).substr(head_); }
  void Consume(std::size_t n);
  // Skips what skip_ names; false when nothing could be skipped yet.
  bool SkipBytes(bool give_up);
  static Skipped SequenceRest(std::string_view in);
  Skipped StringRest(std::string_view in, bool give_up) const;
  Step Decode(std::string_view in, bool give_up) const;
  Step DecodeTable(std::string_view in, bool give_up, bool& may_grow) const;
  Step DecodeEscape(std::string_view in, bool give_up) const;
  Step DecodeString(std::string_view in, bool give_up) const;
  Step DecodePasted(std::string_view in, bool give_up) const;
  static Step DecodeSgrMouse(std::string_view in, bool give_up);
  Step DecodeNulPrefixed(std::string_view in, bool give_up) const;
  Step DecodeCsi(std::string_view in, bool give_up) const;
  static Step DecodeLinuxFunctionKey(std::string_view in, const Step& lone_esc);
  static Step DecodeX10Mouse(std::string_view in, const Step& lone_esc);
  Step DecodeSs3(std::string_view in, bool give_up) const;
  Step DecodeUtf8(std::string_view in, bool give_up) const;
  static Step DropMalformedUtf8(std::string_view in, std::size_t length, bool give_up);
  Step DecodeC1(std::string_view in, std::size_t prefix, char32_t control, bool give_up) const;
  bool IsC1Byte(unsigned char b) const;

  KeyTable table_;
  int escape_delay_ms_;
  // The code of a DEL byte: Backspace, unless the terminal names it another key.
  int del_code_;
  // Whether the terminal sends keys as NUL and a scan code (ANSI.SYS).
  bool nul_prefixed_keys_ = false;
  std::string pending_;
  std::size_t head_ = 0;  // pending_ before this has been decoded
  Skip skip_ = Skip::None;
  // When the last byte came in; every pending byte came then or before.
  std::uint64_t last_byte_ms_ = 0;
  // Events of bytes given up, before anything still pending.
  std::deque<Event> ready_;
  std::deque<CursorReport> reports_;
  std::optional<std::array<std::int16_t, 128>> high_bytes_;
  // The button of the last press, for old-style releases that name none.
  Event::Button held_ = Event::Button::None;
};

}  // namespace quelt::console
