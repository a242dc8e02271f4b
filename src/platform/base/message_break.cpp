#include "platform/base/message_break.h"
#include "platform/base/positions.h"

#include <algorithm>

namespace quelt::text {

namespace {

// Breaks one line (without its line end) and appends it to `out`, each break
// ending with `line_end`.
void BreakLine(std::string_view line, std::size_t width, std::string_view line_end, std::string& out) {
  while (line.size() > width) {
    // A blank at index `width` still lets the first `width` characters fit.
    std::size_t blank = line.rfind(' ', width);
    std::size_t piece_end = width;
    std::size_t rest_start = width;
    if (blank != std::string_view::npos) {
      std::size_t word_end = line.find_last_not_of(' ', blank);
      if (word_end != std::string_view::npos) {  // not the line's own leading blanks
        piece_end = word_end + 1;
        rest_start = blank;
      }
    }
    std::string_view piece = line.substr(0, piece_end);
    line.remove_prefix(rest_start);
    std::size_t word = line.find_first_not_of(' ');
    if (word == std::string_view::npos) {  // only blanks were left over
      line = piece;
      break;
    }
    line.remove_prefix(word);
    out.append(piece);
    out.append(line_end);
  }
  out.append(line);
}

}  // namespace

std::string BreakBetweenWords(std::string_view text, int width) {
  const std::size_t w = SizeOf(std::max(width, 1));
  std::string out;
  out.reserve(text.size() + text.size() / w * 2);
  while (true) {
    std::size_t lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    bool crlf = lf != std::string_view::npos && !line.empty() && line.back() == '\r';
    if (crlf) line.remove_suffix(1);
    BreakLine(line, w, crlf ? "\r\n" : "\n", out);
    if (lf == std::string_view::npos) break;
    out.append(crlf ? "\r\n" : "\n");
    text.remove_prefix(lf + 1);
  }
  return out;
}

std::vector<std::string_view> MessageLines(std::string_view message) {
  std::vector<std::string_view> lines;
  while (true) {
    std::size_t lf = message.find('\n');
    lines.push_back(message.substr(0, lf));
    if (lf == std::string_view::npos) return lines;
    message.remove_prefix(lf + 1);
  }
}

}  // namespace quelt::text
