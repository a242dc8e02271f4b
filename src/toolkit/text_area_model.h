#pragma once
// What a word-wrapping text area shows and does, without drawing: the lines
// it is bound to, a working copy of the cursor's line, the first line shown,
// the cursor and the insert switch, and the keys and clicks that change them.
// The working copy is stored back whenever the cursor leaves its line, after
// every reflow and when editing ends.
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/line_store.h"
#include "toolkit/word_wrap.h"
#include "platform/base/positions.h"

namespace quelt::toolkit {

class TextAreaModel {
 public:
  // The working copy never grows beyond this; a longer line is wrapped first.
  static constexpr int kWorkingCapacity = 255;

  TextAreaModel(LineStore& lines, int width, int rows);

  // The start of a pass of editing: the text reflowed as on opening, the
  // cursor on line 1, column 1, the first lines shown, overtype.
  void Open();

  enum class Outcome { Continue, EndKey, Escape };
  // Acts on a key code; every code without a meaning here is ignored.
  Outcome Key(int code, int end_key);

  // A click on the text: visible row and column, both from 0.
  void ClickText(int row, int col);
  // A click on the scroll bar's track: cell from 0 of `cells`.
  void ClickTrack(int cell, int cells);

  // Stores the working copy into its line.
  void StoreLine();

  // The text of line i as shown, the working copy for the cursor's line.
  std::string Line(int i) const;
  int count() const { return count_; }
  int width() const { return width_; }
  int rows() const { return rows_; }
  // Cursor line and column, and the first line shown, all from 0.
  int line() const { return cursor_.line; }
  int col() const { return cursor_.col; }
  int first() const { return first_; }
  int cursor_row() const { return cursor_.line - first_; }
  bool insert() const { return insert_; }

 private:
  int Length() const { return CountOf(current_); }
  void GoToLine(int line);
  void GoTo(int line, int col);
  void ScrollToCursor();
  std::vector<std::string> AllLines() const;
  void StoreAll(const std::vector<std::string>& lines);
  void ReflowFrom(int changed, bool from_line_above);

  void Character(char ch);
  void Enter();
  void Delete();
  void ToggleInsert();
  void Left();
  void Right();
  void PageUp();
  void PageDown();

  LineStore& lines_;
  int count_;
  int width_;
  int rows_;
  std::string current_;  // the working copy of the cursor's line
  TextPos cursor_;
  int first_ = 0;
  bool insert_ = false;
};

}  // namespace quelt::toolkit
