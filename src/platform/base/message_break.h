#pragma once
// Messages that QUELT writes outside its screens (on the handed-back
// terminal, on standard output as it ends, on a terminal too small for its
// screens) are broken into lines here, so that the terminal never breaks a
// word in two at its right margin.
#include <string>
#include <string_view>
#include <vector>

namespace quelt::text {

// The text broken into lines of at most `width` characters, between words:
// a line ends before the last blank that lets it fit, and the blanks at a
// break are dropped. A word longer than the width (a long path) is broken
// where the width ends. Line ends already in the text stay; a break put into
// a line ends as that line does (CR LF after a CR LF line, else LF), and a
// text that fits comes back unchanged.
std::string BreakBetweenWords(std::string_view text, int width = 80);

// The lines of a message, split at each LF (a message without one is one
// line). They view into `message`.
std::vector<std::string_view> MessageLines(std::string_view message);

}  // namespace quelt::text
