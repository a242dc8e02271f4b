// The word-wrap rule: on opening, after an edit and at a line break, no
// character is lost, duplicated or reordered except text pushed off the end
// of the last line; blanks may be added or dropped only where words meet.
// The number of lines never changes, every line but one just edited fits the
// width, and the cursor stays behind the same characters: on the one it
// stood on, or, where a cut falls right before that one, at the end of the
// line after the character it followed.
#include <cstdint>
#include <string>
#include <vector>

#include "adapters/word_wrap_adapter.h"
#include "fuzz_input.h"

namespace {

using quelt::fuzz::WrapPos;

// The non-blank characters in reading order.
std::string Ink(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines)
    for (char c : l)
      if (c != ' ') s.push_back(c);
  return s;
}

// The position of the cursor's character among the non-blank ones, or -1
// when it stands on a blank or past a line's end.
long InkIndex(const std::vector<std::string>& lines, WrapPos p) {
  if (p.line < 0 || p.line >= static_cast<int>(lines.size())) return -1;
  const std::string& l = lines[static_cast<std::size_t>(p.line)];
  if (p.col < 0 || p.col >= static_cast<int>(l.size()) || l[static_cast<std::size_t>(p.col)] == ' ') return -1;
  long n = 0;
  for (int i = 0; i < p.line; ++i)
    for (char c : lines[static_cast<std::size_t>(i)]) n += c != ' ';
  for (int c = 0; c < p.col; ++c) n += l[static_cast<std::size_t>(c)] != ' ';
  return n;
}

// How many non-blank characters stand before a position.
long InkBefore(const std::vector<std::string>& lines, WrapPos p) {
  long n = 0;
  for (int i = 0; i < p.line; ++i)
    for (char c : lines[static_cast<std::size_t>(i)]) n += c != ' ';
  const std::string& l = lines[static_cast<std::size_t>(p.line)];
  for (int c = 0; c < p.col && c < static_cast<int>(l.size()); ++c) n += l[static_cast<std::size_t>(c)] != ' ';
  return n;
}

bool InText(const std::vector<std::string>& lines, WrapPos p) {
  return p.line >= 0 && p.line < static_cast<int>(lines.size()) && p.col >= 0 &&
         p.col <= static_cast<int>(lines[static_cast<std::size_t>(p.line)].size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quelt::fuzz::FuzzInput in(data, size);
  const int width = in.Choose(1, 60);
  const int operation = in.Choose(0, 2);
  const bool from_above = in.Flag();
  const int count = in.Choose(1, 12);
  const int cursor_line = in.Choose(0, count - 1);
  const int cursor_col = in.Choose(0, 80);
  const int changed = in.Choose(0, count - 1);

  // Lines split at newlines; only blanks and a few letters, so words and
  // runs of blanks of every length come up.
  std::vector<std::string> lines(1);
  for (char c : in.Rest()) {
    if (c == '\n') {
      if (static_cast<int>(lines.size()) == count) break;
      lines.emplace_back();
    } else {
      lines.back().push_back(c == ' ' || (c & 3) == 0 ? ' ' : static_cast<char>('a' + (c & 0x0f)));
    }
  }
  lines.resize(static_cast<std::size_t>(count));
  // The rule works on what a text area holds: every line within the width,
  // but the one being edited, which has one character more.
  for (int i = 0; i < count; ++i) {
    std::string& l = lines[static_cast<std::size_t>(i)];
    const bool edited = operation == 1 && i == changed;
    const std::size_t limit = static_cast<std::size_t>(operation == 0 ? 255 : width + (edited ? 1 : 0));
    if (l.size() > limit) l.resize(limit);
  }
  WrapPos cursor{cursor_line, cursor_col};
  if (operation == 1) cursor.line = changed;
  const std::string& cl = lines[static_cast<std::size_t>(cursor.line)];
  if (cursor.col > static_cast<int>(cl.size())) cursor.col = static_cast<int>(cl.size());

  const std::vector<std::string> before = lines;
  const std::string ink_before = Ink(before);
  const long cursor_ink = InkIndex(before, cursor);

  switch (operation) {
    case 0: quelt::fuzz::WrapOnOpening(lines, width, &cursor); break;
    case 1: quelt::fuzz::WrapAfterEdit(lines, changed, width, &cursor, from_above); break;
    default: cursor = quelt::fuzz::WrapBreakLine(lines, cursor, width); break;
  }

  FUZZ_CHECK(static_cast<int>(lines.size()) == count);
  for (const auto& l : lines) FUZZ_CHECK(static_cast<int>(l.size()) <= width);
  const std::string ink_after = Ink(lines);
  // What remains is the text as it was, only its end may be gone.
  FUZZ_CHECK(ink_before.compare(0, ink_after.size(), ink_after) == 0);
  if (operation != 2) {
    FUZZ_CHECK(InText(lines, cursor));
    if (cursor_ink >= 0 && cursor_ink < static_cast<long>(ink_after.size()))
      FUZZ_CHECK(InkBefore(lines, cursor) == cursor_ink);
  }
  return 0;
}
