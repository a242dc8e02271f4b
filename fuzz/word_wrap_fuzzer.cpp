// The word-wrap rule, two ways.
//
// Its invariants: on opening, after an edit and at a line break, no
// character is lost, duplicated or reordered except text pushed off the end
// of the last line; blanks may be added or dropped only where words meet.
// The number of lines never changes, every line but one just edited fits the
// width, and the cursor stays behind the same characters: on the one it
// stood on, or, where a cut falls right before that one, at the end of the
// line after the character it followed.
//
// Against the plain editor model: the same input read again as starting
// lines for the description's text area and a stream of keys and clicks;
// the text area and the model must show the same ten lines, cursor, window
// and insert switch after every one.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "adapters/word_wrap_adapter.h"
#include "fuzz_input.h"
#include "platform/console/key_codes.h"
#include "program/records/description_lines.h"
#include "support/editor_differential.h"
#include "toolkit/line_store.h"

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

// A text byte as a blank or one of a few letters, so words and runs of
// blanks of every length come up.
char TextChar(char c) { return c == ' ' || (c & 3) == 0 ? ' ' : static_cast<char>('a' + (c & 0x0f)); }

namespace keys = quelt::keys;
using quelt::testing::EditorEvent;

constexpr std::array<int, 17> kKeys{keys::kEnter, keys::kBackspace, keys::kDel,      keys::kIns,      keys::kLeft,
                                    keys::kRight, keys::kUp,        keys::kDown,     keys::kHome,     keys::kEnd,
                                    keys::kPgUp,  keys::kPgDn,      keys::kCtrlPgUp, keys::kCtrlPgDn, keys::kEsc,
                                    keys::kF1,    keys::kF10};

// The starting lines from the front (split at newlines), then one event per
// byte: the editor's keys, clicks on the text and the scroll bar (with a
// byte or two for where), letters and blanks, and every character code.
void AgainstTheModel(const std::uint8_t* data, std::size_t size) {
  quelt::fuzz::FuzzInput in(data, size);
  const std::string text = in.Front(static_cast<std::size_t>(in.Choose(0, 500)));
  const std::string events_in = in.Rest();

  // Each line kept to its first 45 characters, as loading keeps it.
  std::array<std::string, quelt::describe::kDescriptionLineCount> loaded;
  std::size_t at = 0;
  for (char c : text) {
    if (c == '\n') {
      if (++at == loaded.size()) break;
    } else {
      loaded[at].push_back(TextChar(c));
    }
  }
  quelt::describe::DescriptionLines lines{};
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = loaded[i];

  std::vector<EditorEvent> events;
  for (std::size_t i = 0; i < events_in.size(); ++i) {
    const auto b = static_cast<unsigned char>(events_in[i]);
    auto next = [&] { return i + 1 < events_in.size() ? static_cast<unsigned char>(events_in[++i]) : 0; };
    if (b < kKeys.size()) {
      events.push_back({EditorEvent::Kind::Key, kKeys[b]});
    } else if (b == 17) {
      const int row = next() % 9;
      events.push_back({EditorEvent::Kind::ClickText, 0, row, next() % 45});
    } else if (b == 18) {
      events.push_back({EditorEvent::Kind::ClickScrollBar, 0, next() % 9});
    } else if (b < 32) {
      events.push_back({EditorEvent::Kind::Key, b % 3 == 0 ? ' ' : 'a' + b % 6});
    } else {
      events.push_back({EditorEvent::Kind::Key, b});
    }
  }
  quelt::toolkit::BoundLines<quelt::describe::DescriptionLines> store(lines);
  const std::string difference = quelt::testing::DifferenceFromModel(store, events);
  if (!difference.empty()) {
    std::fprintf(stderr, "%s", difference.c_str());
    FUZZ_CHECK(difference.empty());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  AgainstTheModel(data, size);
  quelt::fuzz::FuzzInput in(data, size);
  const int width = in.Choose(1, 60);
  const int operation = in.Choose(0, 2);
  const bool from_above = in.Flag();
  const int count = in.Choose(1, 12);
  const int cursor_line = in.Choose(0, count - 1);
  const int cursor_col = in.Choose(0, 80);
  const int changed = in.Choose(0, count - 1);

  // Lines split at newlines.
  std::vector<std::string> lines(1);
  for (char c : in.Rest()) {
    if (c == '\n') {
      if (static_cast<int>(lines.size()) == count) break;
      lines.emplace_back();
    } else {
      lines.back().push_back(TextChar(c));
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
