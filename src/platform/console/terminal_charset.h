#pragma once
// Which character set the terminal shows and sends, decided once at start
// from the locale's character set, the terminal type and QUELT_CHARSET.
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

// The name QUELT_CHARSET gives (utf8, cp437, latin1 or ascii, in any case,
// with "utf-8", "latin-1" and "iso-8859-1" too); nothing for any other.
std::optional<Charset> ParseCharsetName(std::string_view name);

// Terminal types made for PC and BBS clients, which show CP437 as sent.
bool IsCp437Terminal(std::string_view term);
// Terminal types of hardware that has no UTF-8 (the DEC VT family).
bool IsSingleByteTerminal(std::string_view term);

// The override wins; then a CP437 terminal type; then the locale: UTF-8 as
// UTF-8, any other single-byte character set as itself, except that the
// C/POSIX locale's ASCII is taken for a UTF-8 terminal (as most terminals
// are) unless the terminal type is known not to be one.
Charset DecideCharset(std::optional<Charset> chosen, std::string_view codeset, std::string_view term);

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

// A CP437 text as bytes for the terminal outside the terminal library:
// alternate-character-set letters become their plain ASCII look.
std::string EncodeForTerminal(const TerminalCharset& charset, std::string_view text);

// Reads the locale (setlocale from the environment), QUELT_CHARSET and the
// terminal type, makes the tables, and leaves LC_CTYPE as the terminal
// library needs it: a UTF-8 locale for UTF-8, the C locale otherwise.
// Nothing, with a message, when QUELT_CHARSET names no character set.
std::optional<TerminalCharset> SetUpTerminalCharset(std::string_view term, std::string& error);

}  // namespace quelt::console
