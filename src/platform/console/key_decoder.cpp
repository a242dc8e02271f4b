#include "platform/console/key_decoder.h"

#include <algorithm>
#include <array>

#include "platform/console/cp437.h"
#include "platform/console/key_codes.h"
#include "platform/console/sgr_mouse.h"
#include "platform/base/positions.h"

namespace quelt::console {

namespace {

constexpr char kEsc = '\x1b';

struct ModifiedCodes {
  int plain, shift, ctrl, alt;
};

// F1 to F10 by number: each modifier has a run of ten.
constexpr ModifiedCodes FunctionKey(int n) {
  return {keys::kF1 + n - 1, keys::kShiftF1 + n - 1, keys::kCtrlF1 + n - 1, keys::kAltF1 + n - 1};
}

// Indexed by NamedKey. A shifted cursor key is the plain key, as on a PC
// keyboard.
constexpr std::array<ModifiedCodes, 22> kNamedKeyCodes = {{
    {keys::kUp, keys::kUp, keys::kCtrlUp, keys::kAltUp},
    {keys::kDown, keys::kDown, keys::kCtrlDown, keys::kAltDown},
    {keys::kLeft, keys::kLeft, keys::kCtrlLeft, keys::kAltLeft},
    {keys::kRight, keys::kRight, keys::kCtrlRight, keys::kAltRight},
    {keys::kHome, keys::kHome, keys::kCtrlHome, keys::kAltHome},
    {keys::kEnd, keys::kEnd, keys::kCtrlEnd, keys::kAltEnd},
    {keys::kPgUp, keys::kPgUp, keys::kCtrlPgUp, keys::kAltPgUp},
    {keys::kPgDn, keys::kPgDn, keys::kCtrlPgDn, keys::kAltPgDn},
    {keys::kIns, keys::kIns, keys::kCtrlIns, keys::kAltIns},
    {keys::kDel, keys::kDel, keys::kCtrlDel, keys::kAltDel},
    FunctionKey(1),
    FunctionKey(2),
    FunctionKey(3),
    FunctionKey(4),
    FunctionKey(5),
    FunctionKey(6),
    FunctionKey(7),
    FunctionKey(8),
    FunctionKey(9),
    FunctionKey(10),
    {keys::kF11, keys::kShiftF11, keys::kCtrlF11, keys::kAltF11},
    {keys::kF12, keys::kShiftF12, keys::kCtrlF12, keys::kAltF12},
}};

// The table's rows follow NamedKey: one row per key, each where its key's
// value says, so DosKeyCode can index it.
constexpr std::size_t RowOf(NamedKey key) { return static_cast<std::size_t>(key); }
static_assert(kNamedKeyCodes.size() == RowOf(NamedKey::F12) + 1);
static_assert(kNamedKeyCodes[RowOf(NamedKey::Up)].plain == keys::kUp);
static_assert(kNamedKeyCodes[RowOf(NamedKey::Down)].plain == keys::kDown);
static_assert(kNamedKeyCodes[RowOf(NamedKey::Left)].plain == keys::kLeft);
static_assert(kNamedKeyCodes[RowOf(NamedKey::Right)].plain == keys::kRight);
static_assert(kNamedKeyCodes[RowOf(NamedKey::Home)].plain == keys::kHome);
static_assert(kNamedKeyCodes[RowOf(NamedKey::End)].plain == keys::kEnd);
static_assert(kNamedKeyCodes[RowOf(NamedKey::PgUp)].plain == keys::kPgUp);
static_assert(kNamedKeyCodes[RowOf(NamedKey::PgDn)].plain == keys::kPgDn);
static_assert(kNamedKeyCodes[RowOf(NamedKey::Ins)].plain == keys::kIns);
static_assert(kNamedKeyCodes[RowOf(NamedKey::Del)].plain == keys::kDel);
static_assert(kNamedKeyCodes[RowOf(NamedKey::F1)].plain == keys::kF1);
static_assert(kNamedKeyCodes[RowOf(NamedKey::F5)].plain == keys::kF5);
static_assert(kNamedKeyCodes[RowOf(NamedKey::F10)].plain == keys::kF10);
static_assert(kNamedKeyCodes[RowOf(NamedKey::F11)].plain == keys::kF11);
static_assert(kNamedKeyCodes[RowOf(NamedKey::F12)].plain == keys::kF12);
static_assert(FunctionKey(5).ctrl == keys::kCtrlF5 && FunctionKey(5).alt == keys::kAltF5);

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

constexpr std::string_view kPasteStart = "200";  // ESC [ 200 ~
constexpr std::string_view kPasteEnd = "\x1b[201~";

// Whether the bytes are a mouse report that has begun and not ended:
// ESC [ < and nothing but digits and semicolons.
bool IsOpenMouseReport(std::string_view in) {
  if (!in.starts_with("\x1b[<")) return false;
  return std::all_of(in.begin() + 3, in.end(), [](char c) { return (c >= '0' && c <= '9') || c == ';'; });
}

bool IsUtf8Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// How the UTF-8 form a lead byte starts goes on.
struct Utf8Lead {
  std::size_t length = 0;  // bytes in all
  char32_t bits = 0;       // the code point's bits the lead carries
  // The second byte's range: outside it are overlong forms, surrogates and
  // code points beyond U+10FFFF.
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
};

// The lead of a form RFC 3629 allows; nothing for a continuation byte, an
// overlong two-byte lead (0xC0, 0xC1) and a lead of no code point (0xF5 on).
std::optional<Utf8Lead> Utf8LeadOf(unsigned char lead) {
  Utf8Lead l;
  if (lead >= 0xC2 && lead <= 0xDF) {
    l.length = 2;
    l.bits = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    l.length = 3;
    l.bits = lead & 0x0Fu;
    if (lead == 0xE0) l.low = 0xA0;   // below: overlong
    if (lead == 0xED) l.high = 0x9F;  // above: surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    l.length = 4;
    l.bits = lead & 0x07u;
    if (lead == 0xF0) l.low = 0x90;   // below: overlong
    if (lead == 0xF4) l.high = 0x8F;  // above: beyond U+10FFFF
  } else {
    return std::nullopt;
  }
  return l;
}

}  // namespace

int DosKeyCode(NamedKey key, int modifier) {
  const ModifiedCodes& c = kNamedKeyCodes[RowOf(key)];
  const int bits = modifier > 1 ? modifier - 1 : 0;
  if (bits & 4) return c.ctrl;
  if (bits & 2) return c.alt;
  if (bits & 1) return c.shift;
  return c.plain;
}

KeyDecoder::KeyDecoder(KeyTable table, int escape_delay_ms)
    : table_(std::move(table)), escape_delay_ms_(std::max(0, escape_delay_ms)), del_code_(keys::kBackspace) {
  // DEL is what most terminals send for Backspace; a terminal whose entry
  // names it as another key (cons25's Del) sends ^H for Backspace.
  std::optional<int> del;
  for (const KeySequence& k : table_)
    if (k.bytes == "\x7f" && (!del || k.code == keys::kBackspace)) del = k.code;
  if (del) del_code_ = *del;
  std::erase_if(table_,
                [](const KeySequence& k) { return k.bytes.size() < 2 || (k.bytes[0] != kEsc && k.bytes[0] != '\0'); });
  nul_prefixed_keys_ =
      std::any_of(table_.begin(), table_.end(), [](const KeySequence& k) { return k.bytes[0] == '\0'; });
}

void KeyDecoder::Feed(std::string_view bytes, std::uint64_t now_ms) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  last_byte_ms_ = now_ms;
}

void KeyDecoder::Consume(std::size_t n) {
  head_ += n;
  if (head_ >= pending_.size()) {
    pending_.clear();
    head_ = 0;
  } else if (head_ >= 4096 && head_ * 2 >= pending_.size()) {
    // Now and then, so a long paste costs each byte a bounded number of moves.
    pending_.erase(0, head_);
    head_ = 0;
  }
}

Event KeyDecoder::Settle(Event e) {
  if (e.kind == Event::Kind::MousePress) held_ = e.button;
  if (e.kind == Event::Kind::MouseRelease) {
    if (e.button == Event::Button::None) e.button = held_;
    held_ = Event::Button::None;
  }
  return e;
}

bool KeyDecoder::SkipBytes(bool give_up) {
  const std::string_view in = Undecoded();
  const Skipped skipped = skip_ == Skip::SequenceRest ? SequenceRest(in) : StringRest(in, give_up);
  if (skipped.ended) skip_ = Skip::None;
  Consume(skipped.bytes);
  return skipped.bytes > 0 || skip_ == Skip::None;
}

// The rest of an overlong control sequence: its parameter and intermediate
// bytes, and the final byte once it has come.
KeyDecoder::Skipped KeyDecoder::SequenceRest(std::string_view in) {
  std::size_t i = 0;
  while (i < in.size() && in[i] >= 0x20 && in[i] <= 0x3F) ++i;
  if (i == in.size()) return {i, false};
  if (in[i] >= 0x40 && in[i] <= 0x7E) ++i;  // the final byte
  return {i, true};
}

// The rest of a string the terminal sends, up to and with what ends it.
KeyDecoder::Skipped KeyDecoder::StringRest(std::string_view in, bool give_up) const {
  for (std::size_t i = 0; i < in.size(); ++i) {
    const auto b = static_cast<unsigned char>(in[i]);
    // BEL, ST, and on a single-byte terminal the 8-bit ST (in UTF-8,
    // 0x9C is a byte of a character inside the string).
    if (b == 0x07 || (b == 0x9C && high_bytes_ && IsC1Byte(b))) return {i + 1, true};
    if (b != 0x1B) continue;
    // ESC \ may still come; once nothing more does, the ESC ends the string.
    if (i + 1 == in.size()) return give_up ? Skipped{i + 1, true} : Skipped{i, false};
    // ESC \ ends the string; ESC before anything else starts something
    // new, read afresh.
    return {in[i + 1] == '\\' ? i + 2 : i, true};
  }
  return {in.size(), false};
}

bool KeyDecoder::DecodeOne(bool give_up) {
  if (head_ >= pending_.size()) return false;
  if (skip_ == Skip::String || skip_ == Skip::SequenceRest) {
    const bool moved = SkipBytes(give_up);
    return moved || give_up;
  }
  Step s = skip_ == Skip::Paste ? DecodePasted(Undecoded(), give_up) : Decode(Undecoded(), give_up);
  if (s.consumed == 0) {
    if (!give_up) return false;
    s.consumed = 1;
  }
  Consume(s.consumed);
  skip_ = s.then;
  if (s.report) reports_.push_back(*s.report);
  if (s.event) ready_.push_back(Settle(*s.event));
  return true;
}

bool KeyDecoder::HasEvent() {
  while (ready_.empty())
    if (!DecodeOne(false)) return false;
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

std::uint64_t KeyDecoder::QuietLimitMs() const {
  if (skip_ == Skip::Paste || (skip_ == Skip::None && IsOpenMouseReport(Undecoded())))
    return static_cast<std::uint64_t>(std::max(kOpenReportWaitMs, escape_delay_ms_));
  return static_cast<std::uint64_t>(escape_delay_ms_);
}

void KeyDecoder::GiveUpIfQuiet(std::uint64_t now_ms) {
  // What the bytes make without giving anything up comes first, so that
  // the wait is the one of what is left.
  while (DecodeOne(false)) {
  }
  if ((head_ == pending_.size() && skip_ == Skip::None) || now_ms < last_byte_ms_ + QuietLimitMs()) return;
  // No more of these bytes will come: each sequence or string they start
  // ends where they end.
  while (head_ < pending_.size()) DecodeOne(true);
  skip_ = Skip::None;
}

std::optional<int> KeyDecoder::MsUntilGiveUp(std::uint64_t now_ms) const {
  if (head_ == pending_.size() && skip_ == Skip::None) return std::nullopt;
  const std::uint64_t at = last_byte_ms_ + QuietLimitMs();
  return at > now_ms ? static_cast<int>(at - now_ms) : 0;
}

void KeyDecoder::Discard() {
  pending_.clear();
  head_ = 0;
  skip_ = Skip::None;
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

bool KeyDecoder::IsC1Byte(unsigned char b) const {
  if (b < 0x80 || b > 0x9F) return false;
  // On a single-byte terminal only where the byte is no character (CP437's
  // 0x9B is ¢); in UTF-8 a lone byte there is never a character.
  return !high_bytes_ || (*high_bytes_)[b - 0x80] < 0;
}

KeyDecoder::Step KeyDecoder::Decode(std::string_view in, bool give_up) const {
  const auto b = static_cast<unsigned char>(in[0]);
  if (b == 0x1B) return DecodeEscape(in, give_up);
  if (b == 0x00 && nul_prefixed_keys_) return DecodeNulPrefixed(in, give_up);
  if (b == 0x7F) return {1, Key(del_code_)};
  if (b < 0x80) return {1, Key(b)};
  if (IsC1Byte(b)) return DecodeC1(in, 1, b, give_up);
  if (high_bytes_) return {1, TypedCharacter((*high_bytes_)[b - 0x80])};
  return DecodeUtf8(in, give_up);
}

// The terminal's own sequences, the longest that matches; may_grow tells
// whether a longer one may still come.
KeyDecoder::Step KeyDecoder::DecodeTable(std::string_view in, bool give_up, bool& may_grow) const {
  const KeySequence* best = nullptr;
  may_grow = false;
  for (const KeySequence& k : table_) {
    if (k.bytes.size() <= in.size()) {
      if (in.substr(0, k.bytes.size()) == k.bytes && (!best || k.bytes.size() > best->bytes.size())) best = &k;
    } else if (std::string_view(k.bytes).substr(0, in.size()) == in) {
      may_grow = true;
    }
  }
  if (may_grow && !give_up) return {};
  if (best) return {best->bytes.size(), Key(best->code)};
  return {};
}

// ANSI.SYS sends an extended key as NUL and the key's scan code: the DOS
// code is 256 + that code.
KeyDecoder::Step KeyDecoder::DecodeNulPrefixed(std::string_view in, bool give_up) const {
  bool may_grow = false;
  Step s = DecodeTable(in, give_up, may_grow);
  if (s.consumed > 0 || (may_grow && !give_up)) return s;
  if (in.size() == 1) return give_up ? Step{1, std::nullopt} : Step{};
  return {2, Key(keys::kExtendedBase + static_cast<unsigned char>(in[1]))};
}

KeyDecoder::Step KeyDecoder::DecodeEscape(std::string_view in, bool give_up) const {
  bool may_grow = false;
  Step s = DecodeTable(in, give_up, may_grow);
  if (s.consumed > 0 || (may_grow && !give_up)) return s;

  if (in.size() == 1) return give_up ? Step{1, Key(keys::kEsc)} : Step{};
  const char c = in[1];
  if (c == '[') return DecodeCsi(in, give_up);
  if (c == 'O') return DecodeSs3(in, give_up);
  // The strings a terminal sends in reply (OSC colours and titles, DCS
  // settings, APC and PM). The introducer alone, with nothing after it for
  // the escape delay, is a typed key (Alt-P, or ESC and the character).
  if (c == ']' || c == 'P' || c == '_' || c == '^') {
    if (in.size() > 2) return DecodeString(in, give_up);
    if (!give_up) return {};
  }
  if (int alt = AltLetterCode(c)) return {2, Key(alt)};
  // ESC before anything else is the ESC key, and the next byte a key of its own.
  return {1, Key(keys::kEsc)};
}

// A string from its introducer ESC x on: dropped whole once it has ended
// (BEL or ST), as a terminal sends it in one burst. Left unended until the
// input goes quiet, or holding an ESC that starts anything but ST, it was
// typed (Alt+Shift+P, or ESC and the letters): its ESC is a key of its own
// and the bytes after it are read afresh.
KeyDecoder::Step KeyDecoder::DecodeString(std::string_view in, bool give_up) const {
  const Step typed{1, Key(keys::kEsc)};
  for (std::size_t i = 2; i < in.size(); ++i) {
    const auto b = static_cast<unsigned char>(in[i]);
    // BEL, ST, and on a single-byte terminal the 8-bit ST (in UTF-8,
    // 0x9C is a byte of a character inside the string).
    if (b == 0x07 || (b == 0x9C && high_bytes_ && IsC1Byte(b))) return {i + 1, std::nullopt};
    if (b != 0x1B) continue;
    if (i + 1 == in.size()) return give_up ? typed : Step{};
    return in[i + 1] == '\\' ? Step{i + 2, std::nullopt} : typed;
  }
  if (in.size() - 2 > kMaxStringBytes) return {2, std::nullopt, Skip::String};
  return give_up ? typed : Step{};
}

// One piece of a bracketed paste: characters, CR, LF or CR LF as Enter, TAB
// as a blank; no pasted byte acts as any other key. The paste ends with
// ESC [ 201 ~.
KeyDecoder::Step KeyDecoder::DecodePasted(std::string_view in, bool give_up) const {
  const auto b = static_cast<unsigned char>(in[0]);
  const Step nothing{1, std::nullopt, Skip::Paste};
  if (b == 0x1B) {
    if (in.starts_with(kPasteEnd)) return {kPasteEnd.size(), std::nullopt};
    if (in.size() < kPasteEnd.size() && kPasteEnd.starts_with(in) && !give_up) return {};
    return nothing;
  }
  if (b == '\r') {
    if (in.size() == 1 && !give_up) return {};  // LF may follow
    return {in.size() > 1 && in[1] == '\n' ? 2u : 1u, Key(keys::kEnter), Skip::Paste};
  }
  if (b == '\n') return {1, Key(keys::kEnter), Skip::Paste};
  if (b == '\t') return {1, Key(' '), Skip::Paste};
  if (b < 0x20 || b == 0x7F) return nothing;
  if (b < 0x80) return {1, Key(b), Skip::Paste};
  Step s = high_bytes_ ? Step{1, TypedCharacter((*high_bytes_)[b - 0x80])} : DecodeUtf8(in, give_up);
  if (s.consumed == 0) return s;
  if (s.event && s.event->key >= keys::kExtendedBase) s.event.reset();  // an 8-bit control's key
  s.then = Skip::Paste;
  s.report.reset();
  return s;
}

// An 8-bit control (0x9B CSI, 0x9D OSC, ...) of `prefix` bytes, read as its
// 7-bit form: ESC and the control less 0x40. It is never a typed key.
KeyDecoder::Step KeyDecoder::DecodeC1(std::string_view in, std::size_t prefix, char32_t control, bool give_up) const {
  switch (control) {
    case 0x90:
    case 0x9D:
    case 0x9E:
    case 0x9F: return {prefix, std::nullopt, Skip::String};
    case 0x8F:
    case 0x9B: break;
    default: return {prefix, std::nullopt};
  }
  std::string seven_bit = {static_cast<char>(kEsc), static_cast<char>(control - 0x40)};
  seven_bit.append(in.substr(prefix, kMaxSequenceBytes + 8));
  const Step s = control == 0x9B ? DecodeCsi(seven_bit, give_up) : DecodeSs3(seven_bit, give_up);
  if (s.consumed == 0) return {};
  if (s.consumed == 1) return {prefix, std::nullopt};  // cut off: the control alone
  return {s.consumed - 2 + prefix, s.event, s.then};
}

KeyDecoder::Step KeyDecoder::DecodeCsi(std::string_view in, bool give_up) const {
  const Step lone_esc = give_up ? Step{1, Key(keys::kEsc)} : Step{};
  if (in.size() >= 3 && in[2] == '[') return DecodeLinuxFunctionKey(in, lone_esc);
  if (in.size() >= 3 && in[2] == 'M') return DecodeX10Mouse(in, lone_esc);
  if (in.size() >= 3 && in[2] == '<') return DecodeSgrMouse(in, give_up);
  const std::size_t limit = std::min(in.size(), 2 + kMaxSequenceBytes);
  std::size_t j = 2;
  while (j < limit && in[j] >= 0x30 && in[j] <= 0x3F) ++j;
  while (j < limit && in[j] >= 0x20 && in[j] <= 0x2F) ++j;
  if (j == 2 + kMaxSequenceBytes) return {j, std::nullopt, Skip::SequenceRest};
  if (j == in.size()) return lone_esc;
  const char final_byte = in[j];
  if (final_byte < 0x40 || final_byte > 0x7E) return {j, std::nullopt};
  const std::string_view params = in.substr(2, j - 2);
  if (final_byte == '~' && params == kPasteStart) return {j + 1, std::nullopt, Skip::Paste};
  if (final_byte == 'R')
    if (auto report = CursorReportOf(params)) return {j + 1, std::nullopt, Skip::None, report};
  return {j + 1, CsiEvent(params, final_byte)};
}

// A mouse report ESC [ < button ; column ; row, then M or m. Any other byte
// cannot continue it: the report ends before that byte, which is read
// afresh. A report given up unended was cut by the link, never typed: it
// goes without a key.
KeyDecoder::Step KeyDecoder::DecodeSgrMouse(std::string_view in, bool give_up) {
  const std::size_t limit = std::min(in.size(), 3 + kMaxSequenceBytes);
  std::size_t j = 3;
  while (j < limit && ((in[j] >= '0' && in[j] <= '9') || in[j] == ';')) ++j;
  if (j == 3 + kMaxSequenceBytes) return {j, std::nullopt, Skip::SequenceRest};
  if (j == in.size()) return give_up ? Step{j, std::nullopt} : Step{};
  if (in[j] == 'M' || in[j] == 'm') return {j + 1, ParseSgrMouse(in.substr(3, j - 3), in[j])};
  return {j, std::nullopt};
}

// The Linux console's F1-F5: ESC [ [ A to ESC [ [ E.
KeyDecoder::Step KeyDecoder::DecodeLinuxFunctionKey(std::string_view in, const Step& lone_esc) {
  if (in.size() < 4) return lone_esc;
  const char f = in[3];
  if (f >= 'A' && f <= 'E')
    return {4, Key(DosKeyCode(static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (f - 'A'))))};
  return {4, std::nullopt};
}

// The old mouse report: ESC [ M and three bytes, each 32 + a number.
KeyDecoder::Step KeyDecoder::DecodeX10Mouse(std::string_view in, const Step& lone_esc) {
  if (in.size() < 6) return lone_esc;
  const int code = static_cast<unsigned char>(in[3]) - 32;
  const std::string cell = ";" + std::to_string(static_cast<unsigned char>(in[4]) - 32) + ";" +
                           std::to_string(static_cast<unsigned char>(in[5]) - 32);
  // Button number 3 without motion is a release of whichever button was held.
  if ((code & 35) == 3) return {6, ParseSgrMouse("3" + cell, 'm')};
  return {6, ParseSgrMouse(std::to_string(code) + cell, 'M')};
}

KeyDecoder::Step KeyDecoder::DecodeSs3(std::string_view in, bool give_up) const {
  const std::size_t limit = std::min(in.size(), std::size_t{6});
  std::size_t j = 2;
  while (j < limit && in[j] >= '0' && in[j] <= '9') ++j;
  if (j == in.size()) return give_up ? Step{1, Key(keys::kEsc)} : Step{};
  const int modifier = j > 2 ? std::atoi(std::string(in.substr(2, j - 2)).c_str()) : 1;
  const char f = in[j];
  const std::size_t consumed = j + 1;
  if (auto key = LetterKey(f)) return {consumed, Key(DosKeyCode(*key, modifier))};
  // The numeric keypad in application mode.
  if (f == 'M') return {consumed, Key(keys::kEnter)};
  if (f >= 'p' && f <= 'y') return {consumed, Key('0' + (f - 'p'))};
  static constexpr std::string_view kKeypad = "*+,-./";  // ESC O j .. ESC O o
  if (f >= 'j' && f <= 'o') return {consumed, Key(kKeypad[Offset(f - 'j')])};
  if (f == 'X') return {consumed, Key('=')};
  return {consumed, std::nullopt};
}

// UTF-8 as RFC 3629 defines it: overlong forms, surrogates and code points
// beyond U+10FFFF are no characters, and are dropped whole.
KeyDecoder::Step KeyDecoder::DecodeUtf8(std::string_view in, bool give_up) const {
  const auto first = static_cast<unsigned char>(in[0]);
  const std::optional<Utf8Lead> lead = Utf8LeadOf(first);
  if (!lead) {
    // Overlong two-byte forms and leads of no code point go with their
    // continuation bytes; a stray continuation byte goes alone.
    if (first == 0xC0 || first == 0xC1 || first >= 0xF5) return DropMalformedUtf8(in, 4, give_up);
    return {1, std::nullopt};
  }
  char32_t cp = lead->bits;
  for (std::size_t i = 1; i < lead->length; ++i) {
    if (i >= in.size()) return give_up ? Step{i, std::nullopt} : Step{};
    const auto b = static_cast<unsigned char>(in[i]);
    if (!IsUtf8Continuation(b)) return {i, std::nullopt};
    // A form RFC 3629 excludes: dropped with all its continuation bytes.
    if (i == 1 && (b < lead->low || b > lead->high)) return DropMalformedUtf8(in, lead->length, give_up);
    cp = (cp << 6) | (b & 0x3F);
  }
  if (cp >= 0x80 && cp <= 0x9F) return DecodeC1(in, 2, cp, give_up);
  if (auto code = UnicodeToCp437(cp)) return {lead->length, TypedCharacter(*code)};
  return {lead->length, std::nullopt};
}

// A lead byte and the continuation bytes after it, `length` bytes at most,
// dropped as one; while the input ends before them and more may come,
// nothing yet.
KeyDecoder::Step KeyDecoder::DropMalformedUtf8(std::string_view in, std::size_t length, bool give_up) {
  std::size_t j = 1;
  while (j < length && j < in.size() && IsUtf8Continuation(static_cast<unsigned char>(in[j]))) ++j;
  if (j < length && j == in.size() && !give_up) return {};
  return {j, std::nullopt};
}

}  // namespace quelt::console
