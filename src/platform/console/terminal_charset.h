#pragma once
// The character sets a terminal may show and send, and for each the form
// every CP437 code is sent in and the code every typed byte stands for.
// The video memory and every file keep their CP437 codes whatever is chosen:
// only what is sent to the terminal and how typed bytes are read changes.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelt::console {

enum class Charset {
  Utf8,    // every code as its Unicode character, in UTF-8
  Cp437,   // the codes as they are, for PC and BBS terminals
  Locale,  // a single-byte locale: its own letters, lines drawn with the alternate character set
  Latin1,  // ISO 8859-1 letters, lines drawn with the alternate character set
  Ascii,   // ASCII letters, lines drawn with the alternate character set
};

// How one CP437 code is shown: a character for the terminal library, or a
// letter of the terminal's alternate character set (terminfo acsc).
struct Glyph {
  char32_t ch = U' ';
  bool alternate = false;
  friend bool operator==(const Glyph&, const Glyph&) = default;
};

// Shown in place of a character the terminal's character set lacks.
inline constexpr char kFallback = '?';

// Every code as its Unicode character.
std::array<Glyph, 256> Utf8Glyphs();

// The character set's tables. In every mode but UTF-8 the terminal library
// works in the C locale and sends each glyph's character as one byte.
struct TerminalCharset {
  Charset charset = Charset::Utf8;
  std::array<Glyph, 256> glyphs = Utf8Glyphs();
  // The CP437 code of each typed byte 0x80-0xFF, -1 where there is none.
  // Unused in UTF-8, where typed characters come as UTF-8.
  std::array<std::int16_t, 128> typed{};
  bool single_byte() const { return charset != Charset::Utf8; }
};

// The byte a single-byte character set uses for a Unicode character, and
// the character of a byte; for Charset::Locale they ask the current locale.
using ToByte = std::optional<std::uint8_t> (*)(char32_t);
using FromByte = std::optional<char32_t> (*)(std::uint8_t);
TerminalCharset MakeTerminalCharset(Charset charset, ToByte to_byte = nullptr, FromByte from_byte = nullptr);

// Where the terminal's alternate character set (its terminfo acsc, pairs of
// a letter and the byte sent for it) sends a control byte for a letter, the
// glyphs that use that letter show its plain ASCII look instead: a control
// byte acts on the terminal, or shows as a CP437 graphic, never as the line
// or arrow meant.
void KeepControlBytesOut(TerminalCharset& charset, std::string_view acsc);

// A CP437 text as bytes for the terminal outside the terminal library:
// alternate-character-set letters become their plain ASCII look; CR and LF
// stay line ends.
std::string EncodeForTerminal(const TerminalCharset& charset, std::string_view text);

// How a code is written cell by cell outside the terminal library: its
// bytes, and whether they are letters of the alternate character set (sent
// while the terminal has that set switched on).
struct GlyphBytes {
  std::string bytes;
  bool alternate = false;
  friend bool operator==(const GlyphBytes&, const GlyphBytes&) = default;
};
using GlyphTable = std::array<GlyphBytes, 256>;

// Every code in UTF-8, code 0 a blank.
GlyphTable Utf8GlyphTable();

// Every code on a single-byte terminal: its own byte, or the byte the
// alternate character set (terminfo acsc) shows its letter with, or that
// letter's plain ASCII look where the terminal has no alternate set (no
// codes that switch it) or no such letter.
GlyphTable SingleByteGlyphTable(const TerminalCharset& charset, std::string_view acsc, bool has_alternate_set);

}  // namespace quelt::console
