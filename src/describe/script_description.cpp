/*
 * Turns the raw bytes of a description into lines that fit the description buffer, in two steps
 * that share no state. DecodeScriptText splits the bytes at line ends and turns each character
 * into one CP437 byte through NextCode. FitDescription then wraps those lines, and can measure
 * width in bytes because of that one-to-one form. Places in the messages count from 1 and refer to
 * the lines before wrapping.
 */
#include "describe/script_description.h"

#include "platform/console/cp437.h"

namespace quelt::describe {

namespace {

constexpr char kCtrlZ = 26;

// One UTF-8 character from `in` at `at`: its code and length, or nothing
// for a malformed one.
std::optional<std::pair<char32_t, std::size_t>> NextUtf8(std::string_view in, std::size_t at) {
  const auto b = static_cast<unsigned char>(in[at]);
  std::size_t length = 0;
  char32_t ch = 0;
  if (b < 0x80) return std::make_pair(char32_t{b}, std::size_t{1});
  // C0 and C1 are left out because they could only start overlong forms, and F5 upwards because it
  // would pass 10FFFF.
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    ch = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    ch = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    ch = b & 0x07u;
  } else {
    return std::nullopt;
  }
  // A sequence cut off by the end of the input is malformed; without this test the loop would read
  // past it.
  if (at + length > in.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto c = static_cast<unsigned char>(in[at + i]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    // Each continuation byte adds six bits: C3 A9 gives 3, then 3 * 64 + 41 = E9.
    ch = (ch << 6) | (c & 0x3Fu);
  }
  // Overlong forms and surrogates are no characters.
  if ((length == 3 && ch < 0x800) || (length == 4 && (ch < 0x10000 || ch > 0x10FFFF)) || (ch >= 0xD800 && ch <= 0xDFFF))
    return std::nullopt;
  return std::make_pair(ch, length);
}

std::string Where(std::size_t line, std::size_t column) {
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The CP437 code of the character at `at`, and how many bytes it took.
Expected<std::pair<char, std::size_t>, std::string> NextCode(std::string_view in, std::size_t at,
                                                             const std::optional<console::TerminalCharset>& charset) {
  const auto b = static_cast<unsigned char>(in[at]);
  // Without a charset the bytes are taken as CP437 already and pass unchanged.
  if (!charset || charset->charset == console::Charset::Cp437 || b < 0x80)
    return std::make_pair(static_cast<char>(b), std::size_t{1});
  if (charset->single_byte()) {
    // The table covers only the upper half, so byte 80 is entry 0; a negative entry marks a
    // character without a CP437 form.
    const int code = charset->typed[b - 0x80u];
    if (code < 0) return Fail(std::string("has a character with no CP437 form"));
    return std::make_pair(static_cast<char>(code), std::size_t{1});
  }
  const auto next = NextUtf8(in, at);
  if (!next) return Fail(std::string("is not UTF-8"));
  const auto code = console::UnicodeToCp437(next->first);
  if (!code) return Fail(std::string("has a character with no CP437 form"));
  return std::make_pair(static_cast<char>(*code), next->second);
}

}  // namespace

Expected<std::vector<std::string>, std::string> DecodeScriptText(
    std::string_view bytes, const std::optional<console::TerminalCharset>& charset) {
  // Starts with one empty line so that lines.back() is valid from the first byte.
  std::vector<std::string> lines(1);
  for (std::size_t at = 0; at < bytes.size();) {
    const char b = bytes[at];
    if (b == kCtrlZ) break;
    if (b == '\r' || b == '\n') {
      // CR LF counts as one line end, a lone CR or LF as one too.
      at += b == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
      lines.emplace_back();
      continue;
    }
    auto code = NextCode(bytes, at, charset);
    if (!code) return Fail("the description " + code.error() + " at " + Where(lines.size(), lines.back().size() + 1));
    lines.back().push_back(code->first);
    at += code->second;
  }
  // Only one empty line goes: "a", LF, LF still yields "a" and an empty line.
  if (lines.back().empty()) lines.pop_back();  // the last line's end, or no text
  return lines;
}

Expected<FittedDescription, std::string> FitDescription(const std::vector<std::string>& input, bool cut) {
  const std::size_t width = kDescriptionWidth;
  // Each output line with the input line and column it starts at.
  struct Piece {
    std::string text;
    std::size_t line, column;
  };
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < input.size(); ++i) {
    std::string_view rest = input[i];
    std::size_t column = 1;
    // The body runs at least once, so an empty input line keeps its place as an empty piece.
    do {
      std::size_t take = rest.size();
      if (take > width) {
        const std::size_t space = rest.substr(0, width).rfind(' ');
        // The space stays at the end of its piece. With the last space at index 40, 41 characters
        // are taken and the next piece starts at column 42. A word that fills the width is split.
        take = space == std::string_view::npos ? width : space + 1;
      }
      pieces.push_back({std::string(rest.substr(0, take)), i + 1, column});
      rest.remove_prefix(take);
      column += take;
    } while (!rest.empty());
  }
  while (!pieces.empty() && pieces.back().text.empty()) pieces.pop_back();
  if (pieces.empty()) return Fail(std::string("the description is empty"));
  FittedDescription fitted;
  if (pieces.size() > fitted.lines.size()) {
    // The first piece that doesn't fit is the one quoted; the pieces after it are lost with it.
    // Without `cut` this is a failure, with it a note in `dropped`.
    const Piece& lost = pieces[fitted.lines.size()];
    const std::string what = "the text from " + Where(lost.line, lost.column) + " on (\"" + lost.text + "\")";
    if (!cut) return Fail("the description takes more than 10 lines of 45 characters: " + what + " would be lost");
    fitted.dropped = "dropped " + what + ", beyond 10 lines of 45 characters";
  }
  for (std::size_t i = 0; i < fitted.lines.size() && i < pieces.size(); ++i) fitted.lines[i] = pieces[i].text;
  return fitted;
}

}  // namespace quelt::describe
