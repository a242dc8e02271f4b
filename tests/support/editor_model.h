#pragma once
// A plain model of the description editor's text area, written from its rules
// and nothing else, to hold the real text area against: ten lines of at most
// 45 characters, nine shown; the reflow on opening; the wrap rule after an
// edit; every key and click; the limits of line 10; the cursor and the window.
// It shares no code with the text area: it keeps its text as characters that
// each carry an identity, so the cursor can simply stay with the character it
// belongs to wherever the rule moves it.
//
// Where the rules leave the choice open, the model makes the text area's:
// - a line that does not end with a space and takes a word gets one space
//   between the two, and that space counts against the 45;
// - after a reflow the cursor stays on the character it stood on; after a
//   typed character it stays right after that character (so at a cut just
//   behind it, at the end of the line); past the end of a line it stays after
//   the line's last character; a cursor whose character was dropped goes to
//   the end of line 10;
// - the window scrolls as little as keeps the cursor in view;
// - Del starts the rule at the line above only when that line is not empty;
// - PgUp, PgDn and Ctrl+PgDn keep the column, within one past the line's end;
// - a click on a row below line 10 does nothing.
#include <string>
#include <vector>

namespace quelt::testing {

class EditorModel {
 public:
  static constexpr int kLines = 10;
  static constexpr int kWidth = 45;
  static constexpr int kRows = 9;

  // The lines as loaded; missing ones are empty, longer ones are cut to 45.
  explicit EditorModel(const std::vector<std::string>& lines);

  // A pass of editing begins: the reflow of opening, line 1 column 1 on the
  // top row, overtype.
  void Open();

  // A key code. Returns false when the key ends the pass (F10 or ESC).
  bool Key(int code);
  // A left click on a text row (0-8 from the top) and column (0-44).
  void ClickText(int row, int col);
  // A left click on the scroll bar's row 0-8: 0 the up arrow, 8 the down
  // arrow, 1-7 the track.
  void ClickScrollBar(int row);

  std::vector<std::string> Lines() const;
  // All counted from 0: the cursor's line and column, the first line shown.
  int line() const;
  int col() const;
  int first() const { return first_; }
  bool insert() const { return insert_; }

 private:
  struct Char {
    char ch;
    int id;
  };
  using Line = std::vector<Char>;

  // Where the cursor belongs: on a character, right after one, or on an
  // empty line.
  enum class Anchor { On, After, EmptyLine };

  Char Make(char ch) { return Char{ch, next_id_++}; }
  void SetCursor(int line, int col);
  void Scroll();

  void InsertEmptyLineAfter(int i);
  void RemoveLine(int i);
  bool Cut(int i);
  void Take(int i);
  bool Rule(int i);
  void RunRule(int from);

  void Type(char ch);
  void Enter();
  void Delete();
  void Left();
  void Right();
  void GoTo(int line, int col);

  std::vector<Line> lines_;
  Anchor anchor_ = Anchor::EmptyLine;
  int anchor_id_ = 0;    // the character, for On and After
  int anchor_line_ = 0;  // the line, for EmptyLine
  int first_ = 0;
  bool insert_ = false;
  int next_id_ = 1;
};

}  // namespace quelt::testing
