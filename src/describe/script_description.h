#pragma once
// A description given to `quelt --insert` as text: decoded from the
// locale's character set (or taken as CP437), broken into the ten lines of
// 45 characters, and refused, in words, where it would lose anything.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/expected.h"
#include "platform/console/terminal_charset.h"
#include "program/records/description_lines.h"

namespace quelt::describe {

// The text's lines in CP437. A line ends at LF, CR LF or CR; Ctrl-Z ends
// the text. `charset` is the locale's (UTF-8, or a single-byte set with its
// table of typed bytes), or nothing for text that is CP437 already. A
// character with no CP437 form, or a byte that is no character of the
// set, is refused, naming its line and column.
Expected<std::vector<std::string>, std::string> DecodeScriptText(
    std::string_view bytes, const std::optional<console::TerminalCharset>& charset);

struct FittedDescription {
  DescriptionLines lines;
  // With the cut allowed: what was dropped, in words; empty when nothing was.
  std::string dropped;
};

// The input lines as the ten lines: a line of at most 45 characters is one
// line as it stands; a longer one is broken after its last space within 45
// characters, or after character 45, into lines of its own. Text beyond
// ten lines is refused, naming the input line and column where the lost
// text starts, unless `cut` allows the cut. Empty lines at the end count
// for nothing; a text without a character is refused.
Expected<FittedDescription, std::string> FitDescription(const std::vector<std::string>& input, bool cut);

}  // namespace quelt::describe
