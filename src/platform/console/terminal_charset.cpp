#include "platform/console/terminal_charset.h"

#include <climits>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <utility>

#include "platform/console/cp437.h"
#include "platform/base/positions.h"

namespace quelt::console {

namespace {

// The alternate-character-set letter (terminfo acsc) nearest to a character
// CP437 shows: double and mixed lines become single lines, every shade the
// checkerboard, blocks the solid block.
struct AcsForm {
  char32_t ch;
  char letter;
};
constexpr AcsForm kAcsForms[] =
    {
        {U'─', 'q'}, {U'═', 'q'}, {U'│', 'x'}, {U'║', 'x'}, {U'┌', 'l'}, {U'╔', 'l'}, {U'╒', 'l'}, {U'╓', 'l'},
        {U'┐', 'k'}, {U'╗', 'k'}, {U'╕', 'k'}, {U'╖', 'k'}, {U'└', 'm'}, {U'╚', 'm'}, {U'╘', 'm'}, {U'╙', 'm'},
        {U'┘', 'j'}, {U'╝', 'j'}, {U'╛', 'j'}, {U'╜', 'j'}, {U'├', 't'}, {U'╠', 't'}, {U'╞', 't'}, {U'╟', 't'},
        {U'┤', 'u'}, {U'╣', 'u'}, {U'╡', 'u'}, {U'╢', 'u'}, {U'┬', 'w'}, {U'╦', 'w'}, {U'╤', 'w'}, {U'╥', 'w'},
        {U'┴', 'v'}, {U'╩', 'v'}, {U'╧', 'v'}, {U'╨', 'v'}, {U'┼', 'n'}, {U'╬', 'n'}, {U'╪', 'n'}, {U'╫', 'n'},
        {U'░', 'a'}, {U'▒', 'a'}, {U'▓', 'a'}, {U'█', '0'}, {U'▌', '0'}, {U'▐', '0'}, {U'■', '0'}, {U'◘', '0'},
        {U'▀', 'o'}, {U'▄', 's'},  // scan line 1 and scan line 9: the top and the bottom of the cell
        {U'►', '+'}, {U'→', '+'}, {U'◄', ','}, {U'←', ','}, {U'↑', '-'}, {U'▲', '-'}, {U'↓', '.'}, {U'▼', '.'},
        {U'°', 'f'}, {U'±', 'g'}, {U'≤', 'y'}, {U'≥', 'z'}, {U'π', '{'}, {U'£', '}'}, {U'·', '~'}, {U'∙', '~'},
        {U'•', '~'}, {U'♦', '`'},
};

std::optional<char> AcsLetter(char32_t ch) {
  for (const AcsForm& f : kAcsForms)
    if (f.ch == ch) return f.letter;
  return std::nullopt;
}

// What a terminal without an alternate character set shows for its letters
// (the same forms the terminal library falls back to).
char AcsAscii(char letter) {
  switch (letter) {
    case 'q':
    case 'o': return '-';
    case 's': return '_';
    case 'x': return '|';
    case 'a':
    case '0':
    case 'g': return '#';
    case '+':
    case 'z': return '>';
    case ',':
    case 'y': return '<';
    case '-': return '^';
    case '.': return 'v';
    case 'f': return '\'';
    case '~': return 'o';
    case '{': return '*';
    case '}': return 'f';
    default: return '+';  // corners, tees, crossings and the diamond
  }
}

std::optional<std::uint8_t> Latin1Byte(char32_t ch) {
  if (ch >= 0xA0 && ch <= 0xFF) return static_cast<std::uint8_t>(ch);
  return std::nullopt;
}

// 0x80-0x9F are Latin-1's control characters, never typed as letters.
std::optional<char32_t> Latin1Char(std::uint8_t b) {
  if (b >= 0xA0) return static_cast<char32_t>(b);
  return std::nullopt;
}

std::optional<std::uint8_t> LocaleByte(char32_t ch) {
  if (!std::iswprint(static_cast<wint_t>(ch))) return std::nullopt;
  char buf[MB_LEN_MAX];
  std::mbstate_t state{};
  if (std::wcrtomb(buf, static_cast<wchar_t>(ch), &state) != 1) return std::nullopt;
  const auto b = static_cast<std::uint8_t>(buf[0]);
  if (b < 0x80) return std::nullopt;
  return b;
}

std::optional<char32_t> LocaleChar(std::uint8_t b) {
  const char c = static_cast<char>(b);
  wchar_t wc = 0;
  std::mbstate_t state{};
  if (std::mbrtowc(&wc, &c, 1, &state) != 1 || !std::iswprint(static_cast<wint_t>(wc))) return std::nullopt;
  return static_cast<char32_t>(wc);
}

// How a low code (the graphics DOS shows for 1-31 and 127) reaches a
// terminal that is not UTF-8. Its bytes are control characters, which
// terminals act on instead of showing (BEL rings, ESC starts a sequence, CAN
// and SUB cut one off), so they are never sent as they are.
Glyph LowCodeGlyph(char32_t ch) {
  if (auto letter = AcsLetter(ch)) return Glyph{static_cast<char32_t>(*letter), true};
  return Glyph{static_cast<char32_t>(kFallback), false};
}

}  // namespace

std::array<Glyph, 256> Utf8Glyphs() {
  std::array<Glyph, 256> glyphs;
  for (int code = 0; code < 256; ++code)
    glyphs[Offset(code)] = Glyph{Cp437ToUnicode(static_cast<std::uint8_t>(code)), false};
  return glyphs;
}

TerminalCharset MakeTerminalCharset(Charset charset, ToByte to_byte, FromByte from_byte) {
  TerminalCharset t;
  t.charset = charset;
  if (charset == Charset::Latin1) {
    to_byte = &Latin1Byte;
    from_byte = &Latin1Char;
  } else if (charset == Charset::Locale) {
    if (to_byte == nullptr) to_byte = &LocaleByte;
    if (from_byte == nullptr) from_byte = &LocaleChar;
  } else {
    to_byte = nullptr;
    from_byte = nullptr;
  }
  for (int code = 0; code < 256; ++code) {
    const char32_t ch = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    Glyph& g = t.glyphs[Offset(code)];
    if (charset == Charset::Utf8) {
      break;
    } else if (code == 0 || ch == 0xA0) {
      g = Glyph{U' ', false};
    } else if (code < 32 || code == 127) {
      g = LowCodeGlyph(ch);
    } else if (charset == Charset::Cp437 || code < 128) {
      g = Glyph{static_cast<char32_t>(code), false};
    } else if (auto byte = to_byte ? to_byte(ch) : std::nullopt) {
      g = Glyph{static_cast<char32_t>(*byte), false};
    } else if (auto letter = AcsLetter(ch)) {
      g = Glyph{static_cast<char32_t>(*letter), true};
    } else {
      g = Glyph{static_cast<char32_t>(kFallback), false};
    }
  }
  for (int b = 0x80; b < 0x100; ++b) {
    std::int16_t code = -1;
    if (charset == Charset::Cp437) {
      code = static_cast<std::int16_t>(b);
    } else if (from_byte) {
      if (auto ch = from_byte(static_cast<std::uint8_t>(b)))
        if (auto c = UnicodeToCp437(*ch)) code = *c;
    }
    t.typed[Offset(b - 0x80)] = code;
  }
  return t;
}

namespace {

// The byte terminfo's acsc pairs with a line-drawing letter: what the
// terminal takes for it while its alternate set is on.
std::optional<char> AlternateByte(std::string_view acsc, char letter) {
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2)
    if (acsc[i] == letter) return acsc[i + 1];
  return std::nullopt;
}

}  // namespace

void KeepControlBytesOut(TerminalCharset& charset, std::string_view acsc) {
  for (Glyph& g : charset.glyphs) {
    if (!g.alternate) continue;
    const std::optional<char> sent = AlternateByte(acsc, static_cast<char>(g.ch));
    if (!sent) continue;
    const auto byte = static_cast<unsigned char>(*sent);
    if (byte < 0x20 || byte == 0x7F) g = Glyph{static_cast<char32_t>(AcsAscii(static_cast<char>(g.ch))), false};
  }
}

std::string EncodeForTerminal(const TerminalCharset& charset, std::string_view text) {
  std::string out;
  for (unsigned char code : text) {
    // Line ends end lines, not the graphics CP437 has for their codes.
    if (code == '\r' || code == '\n') {
      out.push_back(static_cast<char>(code));
      continue;
    }
    if (!charset.single_byte()) {
      out += Cp437ToUtf8(std::string_view(reinterpret_cast<const char*>(&code), 1));
      continue;
    }
    const Glyph& g = charset.glyphs[code];
    out.push_back(g.alternate ? AcsAscii(static_cast<char>(g.ch)) : static_cast<char>(g.ch));
  }
  return out;
}

GlyphTable Utf8GlyphTable() {
  std::array<std::string, 256> utf8 = Cp437Utf8Table();
  GlyphTable table;
  for (std::size_t code = 0; code < table.size(); ++code) table[code] = GlyphBytes{std::move(utf8[code]), false};
  return table;
}

GlyphTable SingleByteGlyphTable(const TerminalCharset& charset, std::string_view acsc, bool has_alternate_set) {
  GlyphTable table;
  for (int code = 0; code < 256; ++code) {
    const Glyph& g = charset.glyphs[Offset(code)];
    const char byte = static_cast<char>(g.ch);
    GlyphBytes& out = table[Offset(code)];
    out = GlyphBytes{std::string(1, g.alternate ? AcsAscii(byte) : byte), false};
    if (!g.alternate || !has_alternate_set) continue;
    if (const std::optional<char> sent = AlternateByte(acsc, byte)) out = GlyphBytes{std::string(1, *sent), true};
  }
  return table;
}

}  // namespace quelt::console
