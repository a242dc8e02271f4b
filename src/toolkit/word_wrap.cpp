#include "toolkit/word_wrap.h"

#include <algorithm>

#include "platform/base/positions.h"

namespace quelt::toolkit {

int SeparatorBetween(std::string_view front, std::string_view back) {
  if (front.empty() || back.empty()) return 0;
  return front.back() != ' ' && back.front() != ' ' ? 1 : 0;
}

namespace {

// A new empty line after line i, the last line's text lost; a position below
// moves down with its line.
void InsertEmptyLineAfter(std::vector<std::string>& lines, int i, TextPos* cursor) {
  lines.pop_back();
  lines.insert(lines.begin() + i + 1, std::string());
  if (cursor && cursor->line > i) ++cursor->line;
}

// One run of the rule over the lines, carrying the cursor along.
class Wrapper {
 public:
  Wrapper(std::vector<std::string>& lines, int width, TextPos* cursor)
      : lines_(lines), width_(SizeOf(width)), cursor_(cursor) {}

  enum class Outcome { Nothing, Took, CutFits, CutOverflows };

  // The rule for line i and the line after it.
  Outcome Wrap(int i) {
    if (lines_[Offset(i)].size() > width_) return Cut(i);
    if (!lines_[Offset(i)].empty()) return Take(i);
    return Outcome::Nothing;
  }

  // The last line, with nowhere to wrap to, cut to the width.
  void CutLastLine() {
    std::string& line = lines_[Offset(count() - 1)];
    if (line.size() > width_) line.resize(width_);
  }

  // Keeps the cursor on a line and within it (at most one past its end).
  void ClampCursor() {
    if (!cursor_) return;
    cursor_->line = std::clamp(cursor_->line, 0, count() - 1);
    cursor_->col = std::clamp(cursor_->col, 0, CountOf(lines_[Offset(cursor_->line)]));
  }

  int count() const { return CountOf(lines_); }

 private:
  bool CursorOn(int line) const { return cursor_ && cursor_->line == line; }

  // Where a too-long line is cut: after its last space within the width,
  // or after the width's last character.
  std::size_t CutPoint(const std::string& line) const {
    std::size_t space = line.rfind(' ', width_ - 1);
    return space == std::string::npos ? width_ : space + 1;
  }

  // The text after the cut goes directly in front of the next line, or into
  // a new line when the next one is empty.
  Outcome Cut(int i) {
    std::string& line = lines_[Offset(i)];
    // The last line has no line after it: only what stands beyond the width
    // is lost, never a whole word before it.
    const bool last = i + 1 >= count();
    std::size_t keep = last ? width_ : CutPoint(line);
    std::string cut = line.substr(keep);
    line.resize(keep);
    // The cursor goes with the text after the cut; right at the cut it
    // stays at the end of the line, after the character it followed.
    bool cursor_moves = CursorOn(i) && Offset(cursor_->col) > keep;
    int col_in_cut = cursor_moves ? cursor_->col - CountOf(keep) : 0;

    if (last) {  // nowhere to go: dropped
      if (cursor_moves) cursor_->col = CountOf(keep);
      return Outcome::CutFits;
    }
    if (lines_[Offset(i + 1)].empty()) {
      InsertEmptyLineAfter(lines_, i, cursor_);
      lines_[Offset(i + 1)] = std::move(cut);
    } else {
      if (CursorOn(i + 1)) cursor_->col += CountOf(cut);
      lines_[Offset(i + 1)].insert(0, cut);
    }
    if (cursor_moves) *cursor_ = TextPos{i + 1, col_in_cut};
    return lines_[Offset(i + 1)].size() <= width_ ? Outcome::CutFits : Outcome::CutOverflows;
  }

  Outcome Take(int i) {
    bool took = false;
    while (i + 1 < count()) {
      std::string& line = lines_[Offset(i)];
      std::string& next = lines_[Offset(i + 1)];
      if (next.empty()) break;
      while (!next.empty()) {
        std::size_t word = next.front() == ' ' ? 1 : std::min(next.find(' '), next.size());
        std::size_t with_space = word < next.size() && next.front() != ' ' ? word + 1 : word;
        std::size_t separator = next.front() == ' ' ? 0 : SizeOf(SeparatorBetween(line, next));
        if (line.size() + separator + with_space > width_) break;
        MoveFront(i, separator, with_space);
        took = true;
      }
      if (!next.empty()) break;
      // N went over completely: the cursor past its end goes to L's end.
      if (CursorOn(i + 1)) *cursor_ = TextPos{i, CountOf(line)};
      RemoveLine(i + 1);
    }
    return took ? Outcome::Took : Outcome::Nothing;
  }

  // Moves the first n characters of line i + 1 to the end of line i, after
  // `separator` spaces.
  void MoveFront(int i, std::size_t separator, std::size_t n) {
    std::string& line = lines_[Offset(i)];
    std::string& next = lines_[Offset(i + 1)];
    if (CursorOn(i + 1)) {
      if (Offset(cursor_->col) < n)
        *cursor_ = TextPos{i, CountOf(line.size() + separator) + cursor_->col};
      else
        cursor_->col -= CountOf(n);
    }
    line.append(separator, ' ');
    line.append(next, 0, n);
    next.erase(0, n);
  }

  // Line i goes; the lines below move up and the last becomes empty.
  void RemoveLine(int i) {
    lines_.erase(lines_.begin() + i);
    lines_.emplace_back();
    if (cursor_ && cursor_->line > i) --cursor_->line;
  }

  std::vector<std::string>& lines_;
  std::size_t width_;
  TextPos* cursor_;
};

}  // namespace

void ReflowOnOpening(std::vector<std::string>& lines, int width, TextPos* cursor) {
  Wrapper w(lines, width, cursor);
  for (int i = 0; i + 1 < w.count(); ++i) w.Wrap(i);
  w.CutLastLine();
  w.ClampCursor();
}

void ReflowAfterEdit(std::vector<std::string>& lines, int changed, int width, TextPos* cursor, bool from_line_above) {
  Wrapper w(lines, width, cursor);
  int from = changed;
  if (from_line_above && from > 0 && !lines[Offset(from - 1)].empty()) --from;
  for (int i = std::max(from, 0); i < w.count(); ++i) {
    if (lines[Offset(i)].empty()) break;  // the paragraph's end
    if (w.Wrap(i) == Wrapper::Outcome::CutFits) break;
  }
  w.CutLastLine();
  w.ClampCursor();
}

TextPos BreakLine(std::vector<std::string>& lines, TextPos at, int width) {
  if (at.line < 0 || at.line + 2 >= CountOf(lines)) return at;
  std::string& line = lines[Offset(at.line)];
  std::size_t col = std::min(Offset(std::max(at.col, 0)), line.size());
  std::string cut = line.substr(col);
  line.resize(col);
  InsertEmptyLineAfter(lines, at.line, nullptr);
  // The cut-off text goes in front of the line that followed, empty or not:
  // a further line to keep it apart from the paragraph below would push a
  // line of text off the end.
  lines[Offset(at.line + 2)].insert(0, cut);
  TextPos cursor{at.line + 2, 0};
  ReflowAfterEdit(lines, cursor.line, width, &cursor);
  return cursor;
}

}  // namespace quelt::toolkit
