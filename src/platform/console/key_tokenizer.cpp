#include "platform/console/key_tokenizer.h"

#include <algorithm>

namespace quelt::console {

namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kPasteStart = "200";  // ESC [ 200 ~
constexpr std::string_view kPasteEnd = "\x1b[201~";

KeyToken Token(KeyToken::Kind kind, char32_t value = 0) {
  KeyToken t;
  t.kind = kind;
  t.value = value;
  return t;
}

KeyToken Sequence(KeyToken::Kind kind, std::string_view params, char final_byte) {
  return KeyToken{kind, 0, std::string(params), final_byte};
}

// Whether a byte may end a string or start what ends it (BEL, ESC, ST in
// either form); the others are passed over without a second look.
bool MayEndString(unsigned char b) { return b == 0x07 || b == 0x1B || b == 0x9C || b == 0xC2; }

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

KeyTokenizer::KeyTokenizer(std::vector<std::string> sequences, int escape_delay_ms)
    : sequences_(std::move(sequences)), escape_delay_ms_(std::max(0, escape_delay_ms)) {
  nul_prefixed_keys_ =
      std::any_of(sequences_.begin(), sequences_.end(), [](const std::string& s) { return s[0] == '\0'; });
}

void KeyTokenizer::Feed(std::string_view bytes, std::uint64_t now_ms) {
  if (bytes.empty()) return;
  pending_.append(bytes);
  last_byte_ms_ = now_ms;
}

void KeyTokenizer::Consume(std::size_t n) {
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

bool KeyTokenizer::SkipBytes(bool give_up) {
  const std::string_view in = Undecoded();
  const Skipped skipped = skip_ == Skip::SequenceRest ? SequenceRest(in) : StringRest(in, give_up);
  if (skipped.ended) skip_ = Skip::None;
  Consume(skipped.bytes);
  return skipped.bytes > 0 || skip_ == Skip::None;
}

// The rest of an overlong control sequence: its parameter and intermediate
// bytes, and the final byte once it has come.
KeyTokenizer::Skipped KeyTokenizer::SequenceRest(std::string_view in) {
  std::size_t i = 0;
  while (i < in.size() && in[i] >= 0x20 && in[i] <= 0x3F) ++i;
  if (i == in.size()) return {i, false};
  if (in[i] >= 0x40 && in[i] <= 0x7E) ++i;  // the final byte
  return {i, true};
}

// The length of the 8-bit terminator of a string at in[i]: BEL, and ST as
// the input writes it (one byte on a single-byte terminal, U+009C in
// UTF-8, where a lone 0x9C is a byte of a character inside the string).
// Zero when there is none; nothing while a terminator may still be coming.
std::optional<std::size_t> KeyTokenizer::StringTerminator(std::string_view in, std::size_t i) const {
  const auto b = static_cast<unsigned char>(in[i]);
  if (b == 0x07) return 1;
  if (high_chars_) return b == 0x9C && IsC1Byte(b) ? 1 : 0;
  if (b != 0xC2) return 0;
  if (i + 1 == in.size()) return std::nullopt;
  return static_cast<unsigned char>(in[i + 1]) == 0x9C ? 2 : 0;
}

// The rest of a string the terminal sends, up to and with what ends it.
KeyTokenizer::Skipped KeyTokenizer::StringRest(std::string_view in, bool give_up) const {
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (!MayEndString(static_cast<unsigned char>(in[i]))) continue;
    const std::optional<std::size_t> end = StringTerminator(in, i);
    if (!end) return give_up ? Skipped{in.size(), false} : Skipped{i, false};
    if (*end > 0) return {i + *end, true};
    if (in[i] != kEsc) continue;
    // ESC \ may still come; once nothing more does, the ESC ends the string.
    if (i + 1 == in.size()) return give_up ? Skipped{i + 1, true} : Skipped{i, false};
    // ESC \ ends the string; ESC before anything else starts something
    // new, read afresh.
    return {in[i + 1] == '\\' ? i + 2 : i, true};
  }
  return {in.size(), false};
}

bool KeyTokenizer::TokenizeOne(bool give_up) {
  if (head_ >= pending_.size()) return false;
  if (skip_ == Skip::String || skip_ == Skip::SequenceRest) {
    const bool moved = SkipBytes(give_up);
    return moved || give_up;
  }
  Step s = skip_ == Skip::Paste ? Pasted(Undecoded(), give_up) : Tokenize(Undecoded(), give_up);
  if (s.consumed == 0) {
    if (!give_up) return false;
    s.consumed = 1;
  }
  Consume(s.consumed);
  skip_ = s.then;
  if (s.token) tokens_.push_back(std::move(*s.token));
  return true;
}

std::optional<KeyToken> KeyTokenizer::Next() {
  while (tokens_.empty())
    if (!TokenizeOne(false)) return std::nullopt;
  KeyToken t = std::move(tokens_.front());
  tokens_.pop_front();
  return t;
}

std::uint64_t KeyTokenizer::QuietLimitMs() const {
  if (skip_ == Skip::Paste || (skip_ == Skip::None && IsOpenMouseReport(Undecoded())))
    return static_cast<std::uint64_t>(std::max(kOpenReportWaitMs, escape_delay_ms_));
  return static_cast<std::uint64_t>(escape_delay_ms_);
}

void KeyTokenizer::GiveUpIfQuiet(std::uint64_t now_ms) {
  // What the bytes make without giving anything up comes first, so that
  // the wait is the one of what is left.
  while (TokenizeOne(false)) {
  }
  if ((head_ == pending_.size() && skip_ == Skip::None) || now_ms < last_byte_ms_ + QuietLimitMs()) return;
  // No more of these bytes will come: each sequence or string they start
  // ends where they end.
  while (head_ < pending_.size()) TokenizeOne(true);
  skip_ = Skip::None;
}

std::optional<int> KeyTokenizer::MsUntilGiveUp(std::uint64_t now_ms) const {
  if (head_ == pending_.size() && skip_ == Skip::None) return std::nullopt;
  const std::uint64_t at = last_byte_ms_ + QuietLimitMs();
  return at > now_ms ? static_cast<int>(at - now_ms) : 0;
}

void KeyTokenizer::Discard() {
  pending_.clear();
  head_ = 0;
  skip_ = Skip::None;
  tokens_.clear();
}

bool KeyTokenizer::IsC1Byte(unsigned char b) const {
  if (b < 0x80 || b > 0x9F) return false;
  // On a single-byte terminal only where the byte is no character (CP437's
  // 0x9B is ¢); in UTF-8 a lone byte there is never a character.
  return !high_chars_ || !(*high_chars_)[b - 0x80];
}

KeyTokenizer::Step KeyTokenizer::Tokenize(std::string_view in, bool give_up) const {
  const auto b = static_cast<unsigned char>(in[0]);
  if (b == 0x1B) return Escape(in, give_up);
  if (b == 0x00 && nul_prefixed_keys_) return NulPrefixed(in, give_up);
  if (b < 0x80) return {1, Token(KeyToken::Kind::Byte, b)};
  if (IsC1Byte(b)) return C1(in, 1, b, give_up);
  if (high_chars_) return {1, Token(KeyToken::Kind::HighByte, b)};
  return Utf8(in, give_up);
}

// The terminal's own sequences, the longest that matches; may_grow tells
// whether a longer one may still come.
KeyTokenizer::Step KeyTokenizer::OwnSequence(std::string_view in, bool give_up, bool& may_grow) const {
  std::optional<std::size_t> best;
  may_grow = false;
  for (std::size_t k = 0; k < sequences_.size(); ++k) {
    const std::string_view s = sequences_[k];
    if (s.size() <= in.size()) {
      if (in.starts_with(s) && (!best || s.size() > sequences_[*best].size())) best = k;
    } else if (s.starts_with(in)) {
      may_grow = true;
    }
  }
  if (may_grow && !give_up) return {};
  if (best) return {sequences_[*best].size(), Token(KeyToken::Kind::Sequence, static_cast<char32_t>(*best))};
  return {};
}

// ANSI.SYS sends an extended key as NUL and the key's scan code.
KeyTokenizer::Step KeyTokenizer::NulPrefixed(std::string_view in, bool give_up) const {
  bool may_grow = false;
  Step s = OwnSequence(in, give_up, may_grow);
  if (s.consumed > 0 || (may_grow && !give_up)) return s;
  if (in.size() == 1) return give_up ? Step{1, std::nullopt} : Step{};
  return {2, Token(KeyToken::Kind::NulScan, static_cast<unsigned char>(in[1]))};
}

KeyTokenizer::Step KeyTokenizer::Escape(std::string_view in, bool give_up) const {
  bool may_grow = false;
  Step s = OwnSequence(in, give_up, may_grow);
  if (s.consumed > 0 || (may_grow && !give_up)) return s;

  if (in.size() == 1) return give_up ? Step{1, Token(KeyToken::Kind::Esc)} : Step{};
  const char c = in[1];
  if (c == '[') return Csi(in, give_up);
  if (c == 'O') return Ss3(in, give_up);
  // The strings a terminal sends in reply (OSC colours and titles, DCS
  // settings, APC and PM). The introducer alone, with nothing after it for
  // the escape delay, was typed: ESC and the character.
  if (c == ']' || c == 'P' || c == '_' || c == '^') {
    if (in.size() > 2) return String(in, give_up);
    if (!give_up) return {};
  }
  // ESC and a printable character is how a terminal sends it with Alt.
  if (c >= 0x20 && c <= 0x7E) return {2, Token(KeyToken::Kind::EscChar, static_cast<char32_t>(c))};
  // ESC before anything else starts nothing, and the next byte is read afresh.
  return {1, Token(KeyToken::Kind::Esc)};
}

// A string from its introducer ESC x on: dropped whole once it has ended
// (BEL or ST), as a terminal sends it in one burst. Left unended until the
// input goes quiet, or holding an ESC that starts anything but ST, it was
// typed (Alt+Shift+P, or ESC and the letters): its ESC is a token of its own
// and the bytes after it are read afresh.
KeyTokenizer::Step KeyTokenizer::String(std::string_view in, bool give_up) const {
  const Step typed{1, Token(KeyToken::Kind::Esc)};
  for (std::size_t i = 2; i < in.size(); ++i) {
    if (!MayEndString(static_cast<unsigned char>(in[i]))) continue;
    const std::optional<std::size_t> end = StringTerminator(in, i);
    if (!end) return give_up ? typed : Step{};
    if (*end > 0) return {i + *end, std::nullopt};
    if (in[i] != kEsc) continue;
    if (i + 1 == in.size()) return give_up ? typed : Step{};
    return in[i + 1] == '\\' ? Step{i + 2, std::nullopt} : typed;
  }
  if (in.size() - 2 > kMaxStringBytes) return {2, std::nullopt, Skip::String};
  return give_up ? typed : Step{};
}

// One piece of a bracketed paste: characters and line ends, never keys. The
// paste ends with ESC [ 201 ~.
KeyTokenizer::Step KeyTokenizer::Pasted(std::string_view in, bool give_up) const {
  const auto b = static_cast<unsigned char>(in[0]);
  const auto pasted = [](KeyToken t) {
    t.pasted = true;
    return t;
  };
  if (b == 0x1B) {
    if (in.starts_with(kPasteEnd)) return {kPasteEnd.size(), std::nullopt};
    if (in.size() < kPasteEnd.size() && kPasteEnd.starts_with(in) && !give_up) return {};
    return {1, pasted(Token(KeyToken::Kind::Byte, b)), Skip::Paste};
  }
  if (b == '\r') {
    if (in.size() == 1 && !give_up) return {};  // LF may follow
    return {in.size() > 1 && in[1] == '\n' ? 2u : 1u, pasted(Token(KeyToken::Kind::LineEnd)), Skip::Paste};
  }
  if (b == '\n') return {1, pasted(Token(KeyToken::Kind::LineEnd)), Skip::Paste};
  if (b < 0x80) return {1, pasted(Token(KeyToken::Kind::Byte, b)), Skip::Paste};
  Step s = high_chars_ ? Step{1, Token(KeyToken::Kind::HighByte, b)} : Utf8(in, give_up);
  if (s.consumed == 0) return s;
  if (s.token) s.token->pasted = true;
  s.then = Skip::Paste;
  return s;
}

// An 8-bit control (0x9B CSI, 0x9D OSC, ...) of `prefix` bytes, read as its
// 7-bit form: ESC and the control less 0x40.
KeyTokenizer::Step KeyTokenizer::C1(std::string_view in, std::size_t prefix, char32_t control, bool give_up) const {
  switch (control) {
    case 0x90:
    case 0x9D:
    case 0x9E:
    case 0x9F: return {prefix, std::nullopt, Skip::String};
    case 0x8F:
    case 0x9B: break;
    default: return {prefix, std::nullopt};
  }
  std::string seven_bit = {kEsc, static_cast<char>(control - 0x40)};
  seven_bit.append(in.substr(prefix, kMaxSequenceBytes + 8));
  const Step s = control == 0x9B ? Csi(seven_bit, give_up) : Ss3(seven_bit, give_up);
  if (s.consumed == 0) return {};
  if (s.consumed == 1) return {prefix, std::nullopt};  // cut off: the control alone
  return {s.consumed - 2 + prefix, s.token, s.then};
}

KeyTokenizer::Step KeyTokenizer::Csi(std::string_view in, bool give_up) {
  Step lone_esc = give_up ? Step{1, Token(KeyToken::Kind::Esc)} : Step{};
  if (in.size() >= 3 && in[2] == '[') return LinuxFunctionKey(in, lone_esc);
  if (in.size() >= 3 && in[2] == 'M') return X10Mouse(in, lone_esc);
  if (in.size() >= 3 && in[2] == '<') return SgrMouse(in, give_up);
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
  return {j + 1, Sequence(KeyToken::Kind::Csi, params, final_byte)};
}

// A mouse report ESC [ < button ; column ; row, then M or m. Any other byte
// cannot continue it: the report ends before that byte, which is read
// afresh. A report given up unended was cut by the link, never typed: it
// goes without a token.
KeyTokenizer::Step KeyTokenizer::SgrMouse(std::string_view in, bool give_up) {
  const std::size_t limit = std::min(in.size(), 3 + kMaxSequenceBytes);
  std::size_t j = 3;
  while (j < limit && ((in[j] >= '0' && in[j] <= '9') || in[j] == ';')) ++j;
  if (j == 3 + kMaxSequenceBytes) return {j, std::nullopt, Skip::SequenceRest};
  if (j == in.size()) return give_up ? Step{j, std::nullopt} : Step{};
  if (in[j] == 'M' || in[j] == 'm') return {j + 1, Sequence(KeyToken::Kind::SgrMouse, in.substr(3, j - 3), in[j])};
  return {j, std::nullopt};
}

// The Linux console's ESC [ [ and a letter.
KeyTokenizer::Step KeyTokenizer::LinuxFunctionKey(std::string_view in, const Step& lone_esc) {
  if (in.size() < 4) return lone_esc;
  return {4, Sequence(KeyToken::Kind::LinuxF, "", in[3])};
}

// The old mouse report: ESC [ M and three bytes.
KeyTokenizer::Step KeyTokenizer::X10Mouse(std::string_view in, const Step& lone_esc) {
  if (in.size() < 6) return lone_esc;
  return {6, Sequence(KeyToken::Kind::X10Mouse, in.substr(3, 3), 'M')};
}

KeyTokenizer::Step KeyTokenizer::Ss3(std::string_view in, bool give_up) {
  const std::size_t limit = std::min(in.size(), std::size_t{6});
  std::size_t j = 2;
  while (j < limit && in[j] >= '0' && in[j] <= '9') ++j;
  if (j == in.size()) return give_up ? Step{1, Token(KeyToken::Kind::Esc)} : Step{};
  return {j + 1, Sequence(KeyToken::Kind::Ss3, in.substr(2, j - 2), in[j])};
}

// UTF-8 as RFC 3629 defines it: overlong forms, surrogates and code points
// beyond U+10FFFF are no characters, and are dropped whole.
KeyTokenizer::Step KeyTokenizer::Utf8(std::string_view in, bool give_up) const {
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
  if (cp >= 0x80 && cp <= 0x9F) return C1(in, 2, cp, give_up);
  return {lead->length, Token(KeyToken::Kind::Char, cp)};
}

// A lead byte and the continuation bytes after it, `length` bytes at most,
// dropped as one; while the input ends before them and more may come,
// nothing yet.
KeyTokenizer::Step KeyTokenizer::DropMalformedUtf8(std::string_view in, std::size_t length, bool give_up) {
  std::size_t j = 1;
  while (j < length && j < in.size() && IsUtf8Continuation(static_cast<unsigned char>(in[j]))) ++j;
  if (j < length && j == in.size() && !give_up) return {};
  return {j, std::nullopt};
}

}  // namespace quelt::console
