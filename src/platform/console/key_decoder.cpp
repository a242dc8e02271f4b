#include "platform/console/key_decoder.h"

#include <algorithm>
#include <array>
#include <bitset>

#include "platform/console/cp437.h"
#include "platform/console/key_codes.h"
#include "platform/console/sgr_mouse.h"
#include "platform/base/positions.h"

namespace quelt::console {

namespace {

constexpr char kEsc = '\x1b';

// Alt with a letter gives 256 + the letter key's scan code.
int AltLetterCode(char c) {
  static constexpr std::string_view kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static constexpr int kFirstScan[] = {16, 30, 44};
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (int r = 0; r < 3; ++r) {
    auto at = kRows[r].find(c);
    if (at != std::string_view::npos) return keys::kExtendedBase + kFirstScan[r] + static_cast<int>(at);
  }
  if (c >= '1' && c <= '9') return keys::kAlt1 + (c - '1');
  if (c == '0') return keys::kAlt0;
  if (c == '-') return keys::kAltMinus;
  if (c == '=') return keys::kAltEquals;
  return 0;
}

std::optional<NamedKey> TildeKey(int n) {
  switch (n) {
    case 1:
    case 7: return NamedKey::Home;
    case 2: return NamedKey::Ins;
    case 3: return NamedKey::Del;
    case 4:
    case 8: return NamedKey::End;
    case 5: return NamedKey::PgUp;
    case 6: return NamedKey::PgDn;
    case 11: return NamedKey::F1;
    case 12: return NamedKey::F2;
    case 13: return NamedKey::F3;
    case 14: return NamedKey::F4;
    case 15: return NamedKey::F5;
    case 17: return NamedKey::F6;
    case 18: return NamedKey::F7;
    case 19: return NamedKey::F8;
    case 20: return NamedKey::F9;
    case 21: return NamedKey::F10;
    case 23: return NamedKey::F11;
    case 24: return NamedKey::F12;
    default: return std::nullopt;
  }
}

// The key of a final byte of ESC [ 1 ; m X and ESC O X.
std::optional<NamedKey> LetterKey(char final_byte) {
  switch (final_byte) {
    case 'A': return NamedKey::Up;
    case 'B': return NamedKey::Down;
    case 'C': return NamedKey::Right;
    case 'D': return NamedKey::Left;
    case 'H': return NamedKey::Home;
    case 'F': return NamedKey::End;
    case 'P': return NamedKey::F1;
    case 'Q': return NamedKey::F2;
    case 'R': return NamedKey::F3;
    case 'S': return NamedKey::F4;
    default: return std::nullopt;
  }
}

// Numeric parameters "a;b;c"; empty fields count as 1. Nothing for
// parameters that are not plain numbers (private forms such as "?1").
std::optional<std::vector<int>> Numbers(std::string_view params) {
  std::vector<int> out{0};
  bool digits = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      if (out.back() > 10000) return std::nullopt;
      out.back() = out.back() * 10 + (c - '0');
      digits = true;
    } else if (c == ';') {
      if (!digits) out.back() = 1;
      out.push_back(0);
      digits = false;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) out.back() = 1;
  return out;
}

Event Key(int code) { return Event::KeyCode(code); }

// A typed or pasted character by its CP437 code. The codes below 32 are
// the graphics DOS shows for them (♪, ◘, ←, ...), but as key codes they
// are Enter, Backspace, ESC and the other control keys: such a character is
// not delivered, so that typing or pasting it never acts as a key.
std::optional<Event> TypedCharacter(int code) {
  if (code < 32) return std::nullopt;
  return Key(code);
}

// What a whole control sequence ESC [ params final_byte is: a mouse report,
// a key, or nothing the program knows.
std::optional<Event> CsiEvent(std::string_view params, char final_byte) {
  if (final_byte == 'Z') return Key(keys::kShiftTab);
  const auto n = Numbers(params);
  if (!n) return std::nullopt;
  const int modifier = n->size() > 1 ? (*n)[1] : 1;
  if (final_byte == '~') {
    if (auto key = TildeKey((*n)[0])) return Key(DosKeyCode(*key, modifier));
    return std::nullopt;
  }
  if (auto key = LetterKey(final_byte)) return Key(DosKeyCode(*key, modifier));
  return std::nullopt;
}

// The answer to a question about the cursor's place (row ; col R); a
// modified F3 always has 1 before its modifier.
std::optional<CursorReport> CursorReportOf(std::string_view params) {
  const auto n = Numbers(params);
  if (!n || n->size() != 2 || (*n)[0] == 1) return std::nullopt;
  return CursorReport{(*n)[0], (*n)[1]};
}

std::vector<std::string> SequencesOf(const KeyTable& table) {
  std::vector<std::string> out;
  for (const KeySequence& k : table) out.push_back(k.bytes);
  return out;
}

// The sequences the tokenizer cuts: those of two bytes or more that begin
// with ESC or NUL (the others are single bytes, read as they come).
KeyTable CutSequences(KeyTable table) {
  std::erase_if(table,
                [](const KeySequence& k) { return k.bytes.size() < 2 || (k.bytes[0] != kEsc && k.bytes[0] != '\0'); });
  return table;
}

// DEL is what most terminals send for Backspace; a terminal whose entry
// names it as another key (cons25's Del) sends ^H for Backspace.
int DelCode(const KeyTable& table) {
  std::optional<int> del;
  for (const KeySequence& k : table)
    if (k.bytes == "\x7f" && (!del || k.code == keys::kBackspace)) del = k.code;
  return del.value_or(keys::kBackspace);
}

// The old mouse report's three bytes, each 32 + a number, as the SGR
// report's fields.
std::optional<Event> X10MouseEvent(std::string_view bytes) {
  const int code = static_cast<unsigned char>(bytes[0]) - 32;
  const std::string cell = ";" + std::to_string(static_cast<unsigned char>(bytes[1]) - 32) + ";" +
                           std::to_string(static_cast<unsigned char>(bytes[2]) - 32);
  // Button number 3 without motion is a release of whichever button was held.
  if ((code & 35) == 3) return ParseSgrMouse("3" + cell, 'm');
  return ParseSgrMouse(std::to_string(code) + cell, 'M');
}

// ESC O and a final byte (after a modifier's digits): a key, or the numeric
// keypad in application mode.
std::optional<Event> Ss3Event(std::string_view digits, char f) {
  const int modifier = digits.empty() ? 1 : std::atoi(std::string(digits).c_str());
  if (auto key = LetterKey(f)) return Key(DosKeyCode(*key, modifier));
  if (f == 'M') return Key(keys::kEnter);
  if (f >= 'p' && f <= 'y') return Key('0' + (f - 'p'));
  static constexpr std::string_view kKeypad = "*+,-./";  // ESC O j .. ESC O o
  if (f >= 'j' && f <= 'o') return Key(kKeypad[Offset(f - 'j')]);
  if (f == 'X') return Key('=');
  return std::nullopt;
}

// The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
std::optional<Event> LinuxFunctionKeyEvent(char f) {
  if (f < 'A' || f > 'E') return std::nullopt;
  return Key(DosKeyCode(static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (f - 'A'))));
}

}  // namespace

KeyDecoder::KeyDecoder(KeyTable table, int escape_delay_ms)
    : tokenizer_(SequencesOf(CutSequences(table)), escape_delay_ms), del_code_(DelCode(table)) {
  for (const KeySequence& k : CutSequences(std::move(table))) sequence_codes_.push_back(k.code);
}

void KeyDecoder::ReadHighBytesAs(const std::array<std::int16_t, 128>& codes) {
  high_bytes_ = codes;
  std::bitset<128> characters;
  for (std::size_t i = 0; i < codes.size(); ++i) characters[i] = codes[i] >= 0;
  tokenizer_.ReadHighBytesAs(characters);
}

Event KeyDecoder::Settle(Event e) {
  if (e.kind == Event::Kind::MousePress) held_ = e.button;
  if (e.kind == Event::Kind::MouseRelease) {
    if (e.button == Event::Button::None) e.button = held_;
    held_ = Event::Button::None;
  }
  return e;
}

std::optional<Event> KeyDecoder::EventOf(const KeyToken& t) {
  using Kind = KeyToken::Kind;
  switch (t.kind) {
    case Kind::Byte: return Key(t.value == 0x7F ? del_code_ : static_cast<int>(t.value));
    case Kind::Esc: return Key(keys::kEsc);
    case Kind::EscChar: return Key(AltLetterCode(static_cast<char>(t.value)));
    case Kind::Sequence: return Key(sequence_codes_[t.value]);
    // ANSI.SYS's extended key: the DOS code is 256 + the scan code.
    case Kind::NulScan: return Key(keys::kExtendedBase + static_cast<int>(t.value));
    case Kind::Csi:
      if (t.final_byte == 'R')
        if (auto report = CursorReportOf(t.params)) {
          reports_.push_back(*report);
          return std::nullopt;
        }
      return CsiEvent(t.params, t.final_byte);
    case Kind::LinuxF: return LinuxFunctionKeyEvent(t.final_byte);
    case Kind::X10Mouse: return X10MouseEvent(t.params);
    case Kind::SgrMouse: return ParseSgrMouse(t.params, t.final_byte);
    case Kind::Ss3: return Ss3Event(t.params, t.final_byte);
    case Kind::Char:
      if (auto code = UnicodeToCp437(t.value)) return TypedCharacter(*code);
      return std::nullopt;
    case Kind::HighByte: return TypedCharacter((*high_bytes_)[t.value - 0x80]);
    case Kind::LineEnd: return Key(keys::kEnter);
  }
  return std::nullopt;
}

// Pasted text is characters, line ends as Enter and TAB as a blank; no
// pasted byte acts as any other key, nor is any answer to a question.
std::optional<Event> KeyDecoder::PastedEventOf(const KeyToken& t) {
  if (t.kind == KeyToken::Kind::Byte) {
    if (t.value == '\t') return Key(' ');
    if (t.value < 0x20 || t.value == 0x7F) return std::nullopt;
    return Key(static_cast<int>(t.value));
  }
  if (t.kind == KeyToken::Kind::Csi && t.final_byte == 'R' && CursorReportOf(t.params)) return std::nullopt;
  std::optional<Event> e = EventOf(t);
  if (e && e->key >= keys::kExtendedBase) return std::nullopt;  // an 8-bit control's key
  return e;
}

void KeyDecoder::Map(const KeyToken& t) {
  // ESC and a character that makes no Alt key is the ESC key and the character.
  if (t.kind == KeyToken::Kind::EscChar && AltLetterCode(static_cast<char>(t.value)) == 0) {
    ready_.push_back(Key(keys::kEsc));
    ready_.push_back(Key(static_cast<int>(t.value)));
    return;
  }
  std::optional<Event> e = t.pasted ? PastedEventOf(t) : EventOf(t);
  if (e) ready_.push_back(Settle(*e));
}

void KeyDecoder::GiveUpIfQuiet(std::uint64_t now_ms) {
  tokenizer_.GiveUpIfQuiet(now_ms);
  // The tokens of what was given up are mapped now, so that the answers
  // among them are there to take.
  while (tokenizer_.has_token()) Map(*tokenizer_.Next());
}

bool KeyDecoder::HasEvent() {
  while (ready_.empty()) {
    std::optional<KeyToken> t = tokenizer_.Next();
    if (!t) return false;
    Map(*t);
  }
  return true;
}

std::optional<Event> KeyDecoder::Next() {
  if (!HasEvent()) return std::nullopt;
  Event e = ready_.front();
  ready_.pop_front();
  return e;
}

std::optional<CursorReport> KeyDecoder::TakeCursorReport() {
  if (reports_.empty()) return std::nullopt;
  const CursorReport r = reports_.front();
  reports_.pop_front();
  return r;
}

void KeyDecoder::Discard() {
  tokenizer_.Discard();
  ready_.clear();
  reports_.clear();
  held_ = Event::Button::None;
}

int EscapeDelayMs(const char* escdelay) {
  if (escdelay == nullptr || *escdelay == '\0') return KeyDecoder::kDefaultEscapeDelayMs;
  int ms = 0;
  for (const char* p = escdelay; *p; ++p) {
    if (*p < '0' || *p > '9') return KeyDecoder::kDefaultEscapeDelayMs;
    ms = ms * 10 + (*p - '0');
    if (ms > kMaxEscapeDelayMs) return KeyDecoder::kDefaultEscapeDelayMs;
  }
  return ms;
}

}  // namespace quelt::console
