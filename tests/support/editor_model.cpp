#include "support/editor_model.h"

#include <algorithm>

namespace quelt::testing {

namespace {

// The codes of the editor's keys, stated here rather than taken from the
// console's list, so the model depends on nothing of the program's.
constexpr int kBackspace = 8;
constexpr int kEnter = 13;
constexpr int kEsc = 27;
constexpr int kF10 = 324;
constexpr int kHome = 327;
constexpr int kUp = 328;
constexpr int kPgUp = 329;
constexpr int kLeft = 331;
constexpr int kRight = 333;
constexpr int kEnd = 335;
constexpr int kDown = 336;
constexpr int kPgDn = 337;
constexpr int kIns = 338;
constexpr int kDel = 339;
constexpr int kCtrlPgDn = 374;
constexpr int kCtrlPgUp = 388;

int Length(std::size_t n) { return static_cast<int>(n); }

}  // namespace

EditorModel::EditorModel(const std::vector<std::string>& lines) : lines_(kLines) {
  for (int i = 0; i < kLines && i < Length(lines.size()); ++i)
    for (char ch : lines[static_cast<std::size_t>(i)].substr(0, kWidth))
      lines_[static_cast<std::size_t>(i)].push_back(Make(ch));
}

// --- The cursor ---

int EditorModel::line() const {
  if (anchor_ == Anchor::EmptyLine) return std::min(anchor_line_, kLines - 1);
  for (int l = 0; l < kLines; ++l)
    for (const Char& c : lines_[static_cast<std::size_t>(l)])
      if (c.id == anchor_id_) return l;
  return kLines - 1;  // its character was dropped
}

int EditorModel::col() const {
  const Line& text = lines_[static_cast<std::size_t>(line())];
  if (anchor_ == Anchor::EmptyLine) return anchor_line_ < kLines ? 0 : Length(text.size());
  for (int c = 0; c < Length(text.size()); ++c)
    if (text[static_cast<std::size_t>(c)].id == anchor_id_) return anchor_ == Anchor::On ? c : c + 1;
  return Length(text.size());  // its character was dropped: the end of line 10
}

void EditorModel::SetCursor(int line, int col) {
  const Line& text = lines_[static_cast<std::size_t>(line)];
  if (text.empty()) {
    anchor_ = Anchor::EmptyLine;
    anchor_line_ = line;
  } else if (col < Length(text.size())) {
    anchor_ = Anchor::On;
    anchor_id_ = text[static_cast<std::size_t>(col)].id;
  } else {
    anchor_ = Anchor::After;
    anchor_id_ = text.back().id;
  }
}

// The window shows nine lines from first_ and moves as little as keeps the
// cursor's line among them.
void EditorModel::Scroll() {
  const int l = line();
  if (l < first_) first_ = l;
  if (l >= first_ + kRows) first_ = l - kRows + 1;
}

void EditorModel::GoTo(int line, int col) {
  line = std::clamp(line, 0, kLines - 1);
  SetCursor(line, std::min(col, Length(lines_[static_cast<std::size_t>(line)].size())));
  Scroll();
}

// --- Lines ---

// A new empty line after line i: the lines below move down and line 10's
// text is lost.
void EditorModel::InsertEmptyLineAfter(int i) {
  lines_.insert(lines_.begin() + i + 1, Line());
  lines_.pop_back();
  if (anchor_ == Anchor::EmptyLine && anchor_line_ > i) ++anchor_line_;
}

// Line i goes: the lines below move up and line 10 becomes empty.
void EditorModel::RemoveLine(int i) {
  lines_.erase(lines_.begin() + i);
  lines_.emplace_back();
  if (anchor_ == Anchor::EmptyLine && anchor_line_ > i) --anchor_line_;
}

// --- The wrap rule ---

// Case 1, a line longer than 45: cut after its last space within its first
// 45 characters, else after character 45; the cut-off text goes in front of
// the next line, or into a new line when the next one is empty. Line 10 has
// no line after it: it is cut after character 45 and the rest is dropped.
// Returns whether the cut-off text fits where it went.
bool EditorModel::Cut(int i) {
  Line& text = lines_[static_cast<std::size_t>(i)];
  if (i == kLines - 1) {
    text.resize(kWidth);
    return true;
  }
  std::size_t keep = kWidth;
  for (std::size_t c = kWidth; c-- > 0;)
    if (text[c].ch == ' ') {
      keep = c + 1;
      break;
    }
  Line cut(text.begin() + static_cast<long>(keep), text.end());
  text.resize(keep);
  if (lines_[static_cast<std::size_t>(i + 1)].empty()) {
    InsertEmptyLineAfter(i);
    lines_[static_cast<std::size_t>(i + 1)] = cut;
  } else {
    Line& next = lines_[static_cast<std::size_t>(i + 1)];
    next.insert(next.begin(), cut.begin(), cut.end());
  }
  return lines_[static_cast<std::size_t>(i + 1)].size() <= kWidth;
}

// Case 2, a line that is not empty takes from the front of the next while it
// fits: leading spaces one at a time, then whole words each with the one
// space after it (the last word alone). A line that does not end with a
// space gets one space before a word it takes. A next line taken completely
// goes, and the taking goes on from the line that moved up; an empty one
// gives nothing.
void EditorModel::Take(int i) {
  while (i + 1 < kLines) {
    Line& text = lines_[static_cast<std::size_t>(i)];
    Line& next = lines_[static_cast<std::size_t>(i + 1)];
    if (next.empty()) return;
    while (!next.empty()) {
      std::size_t piece = 1;
      std::size_t space_between = 0;
      if (next.front().ch != ' ') {
        piece = 0;
        while (piece < next.size() && next[piece].ch != ' ') ++piece;
        if (piece < next.size()) ++piece;  // the space after the word
        space_between = text.back().ch == ' ' ? 0 : 1;
      }
      if (text.size() + space_between + piece > kWidth) return;
      if (space_between) text.push_back(Make(' '));
      text.insert(text.end(), next.begin(), next.begin() + static_cast<long>(piece));
      next.erase(next.begin(), next.begin() + static_cast<long>(piece));
    }
    RemoveLine(i + 1);
  }
}

// The rule for line i and the line after it (case 3: an empty line stays).
// Returns true when a cut's text fitted where it went.
bool EditorModel::Rule(int i) {
  Line& text = lines_[static_cast<std::size_t>(i)];
  if (text.size() > kWidth) return Cut(i);
  if (!text.empty()) Take(i);
  return false;
}

// After an edit: from line `from` down to the end of its paragraph, stopping
// once text cut off a line fits into the next.
void EditorModel::RunRule(int from) {
  for (int i = from; i < kLines; ++i) {
    if (lines_[static_cast<std::size_t>(i)].empty()) return;
    if (Rule(i)) return;
  }
}

void EditorModel::Open() {
  for (int i = 0; i < kLines - 1; ++i) Rule(i);
  if (lines_.back().size() > kWidth) lines_.back().resize(kWidth);
  SetCursor(0, 0);
  first_ = 0;
  insert_ = false;
}

// --- Keys ---

void EditorModel::Type(char ch) {
  const int l = line();
  const int c = col();
  if (l == kLines - 1 && c >= kWidth) return;
  Line& text = lines_[static_cast<std::size_t>(l)];
  const Char typed = Make(ch);
  if (insert_ || c >= Length(text.size()))
    text.insert(text.begin() + c, typed);
  else
    text[static_cast<std::size_t>(c)] = typed;
  anchor_ = Anchor::After;
  anchor_id_ = typed.id;
  if (text.size() > kWidth) RunRule(l);
  Scroll();
}

void EditorModel::Enter() {
  const int l = line();
  const int c = col();
  if (l >= kLines - 2) return;
  Line& text = lines_[static_cast<std::size_t>(l)];
  Line cut(text.begin() + c, text.end());
  text.resize(static_cast<std::size_t>(c));
  InsertEmptyLineAfter(l);
  Line& below = lines_[static_cast<std::size_t>(l + 2)];
  below.insert(below.begin(), cut.begin(), cut.end());
  RunRule(l + 2);
  SetCursor(l + 2, 0);
  Scroll();
}

void EditorModel::Delete() {
  const int l = line();
  const int c = col();
  Line& text = lines_[static_cast<std::size_t>(l)];
  if (!text.empty()) {
    if (c < Length(text.size())) text.erase(text.begin() + c);
    SetCursor(l, c);
    const bool above_in_paragraph = l > 0 && !lines_[static_cast<std::size_t>(l - 1)].empty();
    RunRule(above_in_paragraph ? l - 1 : l);
    Scroll();
    return;
  }
  if (l == 0) return;
  const bool on_top_row = l == first_;
  RemoveLine(l);
  if (on_top_row)
    SetCursor(l, 0);
  else
    SetCursor(l - 1, Length(lines_[static_cast<std::size_t>(l - 1)].size()));
  Scroll();
}

void EditorModel::Left() {
  const int l = line();
  const int c = col();
  if (c > 0)
    GoTo(l, c - 1);
  else if (l > 0)
    GoTo(l - 1, Length(lines_[static_cast<std::size_t>(l - 1)].size()));
}

void EditorModel::Right() {
  const int l = line();
  const int c = col();
  if (c < Length(lines_[static_cast<std::size_t>(l)].size()))
    GoTo(l, c + 1);
  else if (l < kLines - 1)
    GoTo(l + 1, 0);
}

bool EditorModel::Key(int code) {
  // Between keys the cursor is a place in the text, whatever it belonged to.
  const int l = line();
  const int c = col();
  SetCursor(l, c);
  const int length = Length(lines_[static_cast<std::size_t>(l)].size());
  switch (code) {
    case kF10:
    case kEsc: return false;
    case kEnter: Enter(); break;
    case kBackspace:
      if (l == 0 && c == 0) break;
      Left();
      Delete();
      break;
    case kDel: Delete(); break;
    case kIns:
      insert_ = !insert_;
      if (!insert_ && c == length && c > 0) GoTo(l, c - 1);
      break;
    case kLeft: Left(); break;
    case kRight: Right(); break;
    case kUp: GoTo(l - 1, c); break;
    case kDown: GoTo(l + 1, c); break;
    case kHome: GoTo(l, 0); break;
    case kEnd: GoTo(l, length); break;
    case kPgUp:
      if (first_ > 0) {
        const int row = l - first_;
        first_ = std::max(first_ - kRows, 0);
        GoTo(first_ + row, c);
      } else {
        GoTo(first_, c);
      }
      break;
    case kPgDn:
      if (first_ + kRows - 1 < kLines - 1) {
        first_ += kRows;
        GoTo(first_, c);
      } else {
        GoTo(kLines - 1, c);
      }
      break;
    case kCtrlPgUp: GoTo(0, 0); break;
    case kCtrlPgDn: GoTo(kLines - 1, c); break;
    default:
      if (code >= 32 && code <= 255) Type(static_cast<char>(code));
      break;
  }
  return true;
}

// --- The mouse ---

void EditorModel::ClickText(int row, int col) {
  if (first_ + row < kLines) GoTo(first_ + row, col);
}

void EditorModel::ClickScrollBar(int row) {
  if (row == 0) {
    Key(kUp);
  } else if (row == kRows - 1) {
    Key(kDown);
  } else if (row == 1) {
    Key(kCtrlPgUp);
  } else if (row == kRows - 2) {
    Key(kCtrlPgDn);
  } else {
    // Screen row r = 9 + row shows line ((r - 9) x 10) div 7 on top.
    first_ = row * kLines / 7 - 1;
    GoTo(first_, 0);
  }
}

std::vector<std::string> EditorModel::Lines() const {
  std::vector<std::string> out;
  for (const Line& text : lines_) {
    std::string s;
    for (const Char& c : text) s.push_back(c.ch);
    out.push_back(s);
  }
  return out;
}

}  // namespace quelt::testing
