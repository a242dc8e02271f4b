#pragma once
// The line rules of DOS text files written out plainly, to hold a reader
// against: a line ends at CR, one LF right after the CR belongs to the line
// end, Ctrl-Z or the end of the bytes ends the text, and a line longer than
// the width is cut with its rest skipped.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quelt::fuzz {

// Every line of the text, uncut.
inline std::vector<std::string> ReferenceLines(std::string_view text) {
  const std::size_t z = text.find('\x1a');
  if (z != std::string_view::npos) text = text.substr(0, z);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t cr = text.find('\r', at);
    if (cr == std::string_view::npos) {
      lines.emplace_back(text.substr(at));
      break;
    }
    lines.emplace_back(text.substr(at, cr - at));
    at = cr + 1;
    if (at < text.size() && text[at] == '\n') ++at;
  }
  return lines;
}

// Line i as a reader of `width` gives it: cut, and empty past the end.
inline std::string ReferenceLine(const std::vector<std::string>& lines, std::size_t i, std::size_t width) {
  return i < lines.size() ? lines[i].substr(0, width) : std::string();
}

}  // namespace quelt::fuzz
