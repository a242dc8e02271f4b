/*
 * Edits a fixed number of wrapped lines, with the cursor's line held in current_ and the others
 * read from lines_. GoTo swaps the working copy when the line changes, ReflowFrom rewraps after an
 * edit, and ScrollToCursor keeps the cursor in view. Edits that touch several lines work on a full
 * copy from AllLines, write it back with StoreAll and then reload current_, because the cursor may
 * by then stand on another line.
 */
#include "toolkit/text_area_model.h"

#include <algorithm>

#include "platform/console/key_codes.h"
#include "platform/base/positions.h"

namespace quelt::toolkit {

TextAreaModel::TextAreaModel(LineStore& lines, int width, int rows)
    : lines_(lines), count_(lines.count()), width_(width), rows_(rows) {
  if (count_ > 0) current_ = lines_.Line(0);
}

void TextAreaModel::Open() {
  if (count_ == 0) return;
  // A pass starts from the lines as stored, never from an older working copy.
  std::vector<std::string> all;
  all.reserve(SizeOf(count_));
  for (int i = 0; i < count_; ++i) all.push_back(lines_.Line(i));
  ReflowOnOpening(all, width_);
  StoreAll(all);
  cursor_ = TextPos{0, 0};
  current_ = lines_.Line(0);
  first_ = 0;
  insert_ = false;
}

// The cursor's line is tested first so that typing not yet stored is shown. Lines past the end
// come back empty, so a box taller than the text can ask for each of its rows.
std::string TextAreaModel::Line(int i) const {
  if (i == cursor_.line) return current_;
  if (i < 0 || i >= count_) return {};
  return lines_.Line(i);
}

std::vector<std::string> TextAreaModel::AllLines() const {
  std::vector<std::string> all;
  all.reserve(SizeOf(count_));
  for (int i = 0; i < count_; ++i) all.push_back(i == cursor_.line ? current_ : lines_.Line(i));
  return all;
}

// Needs at least count_ entries in `lines`; any beyond that are not stored.
void TextAreaModel::StoreAll(const std::vector<std::string>& lines) {
  for (int i = 0; i < count_; ++i) lines_.Store(i, lines[Offset(i)]);
}

void TextAreaModel::StoreLine() {
  if (count_ > 0) lines_.Store(cursor_.line, current_);
}

// Needs at least one line, since the clamp's upper limit is count_ - 1. The old line is stored
// before current_ is replaced, and the column is clamped afterwards because Length measures the
// new line: going from column 30 to a line of 12 characters gives column 12.
void TextAreaModel::GoTo(int line, int col) {
  line = std::clamp(line, 0, count_ - 1);
  if (line != cursor_.line) {
    StoreLine();
    cursor_.line = line;
    current_ = lines_.Line(line);
  }
  cursor_.col = std::clamp(col, 0, Length());
  ScrollToCursor();
}

// Up, Down and the page keys keep the column, within one past the line's end.
void TextAreaModel::GoToLine(int line) { GoTo(line, cursor_.col); }

void TextAreaModel::ScrollToCursor() {
  if (cursor_.line < first_) first_ = cursor_.line;
  if (cursor_.line >= first_ + rows_) first_ = cursor_.line - rows_ + 1;
}

void TextAreaModel::ReflowFrom(int changed, bool from_line_above) {
  // The copy must be taken while cursor_ still names the line current_ belongs to. The reflow gets
  // the cursor by pointer and can move it, so current_ is read again from the line it ends on.
  std::vector<std::string> all = AllLines();
  ReflowAfterEdit(all, changed, width_, &cursor_, from_line_above);
  StoreAll(all);
  current_ = all[Offset(cursor_.line)];
  ScrollToCursor();
}

TextAreaModel::Outcome TextAreaModel::Key(int code, int end_key) {
  // Both ways out are tested before the empty check, so an area without lines can still be left.
  if (code == end_key) return Outcome::EndKey;
  if (code == keys::kEsc) return Outcome::Escape;
  if (count_ == 0) return Outcome::Continue;
  switch (code) {
    case keys::kEnter: Enter(); break;
    case keys::kBackspace:
      // At the very start Left could not move, and Delete would then take the character under the
      // cursor. At column 0 of a later line, Left goes to the end of the line above.
      if (cursor_.line == 0 && cursor_.col == 0) break;
      Left();
      Delete();
      break;
    case keys::kDel: Delete(); break;
    case keys::kIns: ToggleInsert(); break;
    case keys::kLeft: Left(); break;
    case keys::kRight: Right(); break;
    case keys::kUp: GoToLine(cursor_.line - 1); break;
    case keys::kDown: GoToLine(cursor_.line + 1); break;
    case keys::kHome: cursor_.col = 0; break;
    case keys::kEnd: cursor_.col = Length(); break;
    case keys::kPgUp: PageUp(); break;
    case keys::kPgDn: PageDown(); break;
    case keys::kCtrlPgUp: GoTo(0, 0); break;
    case keys::kCtrlPgDn: GoToLine(count_ - 1); break;
    default:
      if (code >= ' ' && code < keys::kExtendedBase) Character(static_cast<char>(code));
      break;
  }
  return Outcome::Continue;
}

void TextAreaModel::Character(char ch) {
  // The last line has nowhere to wrap to: nothing is typed beyond its width.
  if (cursor_.line == count_ - 1 && cursor_.col >= width_) return;
  // A full working copy still accepts overtyping of a character it already holds, as that does not
  // lengthen it.
  if (Length() >= kWorkingCapacity && (insert_ || cursor_.col >= Length())) return;
  auto at = Offset(cursor_.col);
  // Past the last character there is nothing to overtype, so the character is appended in either
  // mode.
  if (insert_ || cursor_.col >= Length())
    current_.insert(at, 1, ch);
  else
    current_[at] = ch;
  ++cursor_.col;
  if (Length() > width_) ReflowFrom(cursor_.line, false);
}

void TextAreaModel::Enter() {
  std::vector<std::string> all = AllLines();
  TextPos after = BreakLine(all, cursor_, width_);
  // BreakLine refuses a break with fewer than two lines below, where the
  // cut-off text would have nowhere to go, and hands the position back.
  if (after == cursor_) return;
  cursor_ = after;
  StoreAll(all);
  current_ = all[Offset(cursor_.line)];
  ScrollToCursor();
}

void TextAreaModel::Delete() {
  if (!current_.empty()) {
    // At the line's end nothing is erased, but the reflow still runs.
    if (cursor_.col < Length()) current_.erase(Offset(cursor_.col), 1);
    ReflowFrom(cursor_.line, true);
    return;
  }
  if (cursor_.line == 0) return;
  // An empty line goes: the lines below move up, the last becomes empty.
  std::vector<std::string> all = AllLines();
  all.erase(all.begin() + cursor_.line);
  all.emplace_back();
  StoreAll(all);
  // Read before cursor_.line changes, as cursor_row depends on it. On the top row the cursor stays
  // and takes the line that moved up; elsewhere it goes to the end of the line above.
  bool on_top_row = cursor_row() == 0;
  if (!on_top_row) --cursor_.line;
  current_ = all[Offset(cursor_.line)];
  cursor_.col = on_top_row ? 0 : Length();
  ScrollToCursor();
}

void TextAreaModel::ToggleInsert() {
  insert_ = !insert_;
  // Overtype acts on an existing character, so a cursor just past the end steps back onto the last
  // one: column 5 of a five-character line becomes 4.
  if (!insert_ && cursor_.col == Length() && cursor_.col > 0) --cursor_.col;
}

void TextAreaModel::Left() {
  if (cursor_.col > 0) {
    --cursor_.col;
  } else if (cursor_.line > 0) {
    // GoToLine loads the other line first, so Length then gives that line's end.
    GoToLine(cursor_.line - 1);
    cursor_.col = Length();
  }
}

void TextAreaModel::Right() {
  if (cursor_.col < Length())
    ++cursor_.col;
  else if (cursor_.line + 1 < count_)
    GoTo(cursor_.line + 1, 0);
}

void TextAreaModel::PageUp() {
  if (first_ > 0) {
    int row = cursor_row();
    first_ = std::max(first_ - rows_, 0);
    GoToLine(first_ + row);
  } else {
    GoToLine(first_);
  }
}

void TextAreaModel::PageDown() {
  bool last_in_view = first_ + rows_ - 1 >= count_ - 1;
  if (!last_in_view) {
    first_ = std::min(first_ + rows_, count_ - 1);
    GoToLine(first_);
  } else {
    GoToLine(count_ - 1);
  }
}

void TextAreaModel::ClickText(int row, int col) {
  int line = first_ + row;
  if (row < 0 || row >= rows_ || line >= count_) return;
  GoTo(line, col);
}

void TextAreaModel::ClickTrack(int cell, int cells) {
  if (cell <= 0) {
    GoTo(0, 0);
  } else if (cell >= cells - 1) {
    GoToLine(count_ - 1);
  } else {
    // Cell c shows line ((c + 1) x lines) div cells, counted from 1, on top.
    int top = (cell + 1) * count_ / cells - 1;
    // With 40 lines and 8 cells, cell 3 gives 4 x 40 / 8 - 1 = 19 as the top line. The division is
    // reached only with three or more cells, since the end cells are handled above.
    first_ = std::clamp(top, 0, count_ - 1);
    GoTo(first_, 0);
  }
}

}  // namespace quelt::toolkit
