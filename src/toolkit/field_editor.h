#pragma once
// The editing state of a one-line input field: its text, the cursor, the
// first character shown and the insert mode, with the editing keys acting on
// them. Drawing lives elsewhere, so every key is tested without a screen.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quelt::toolkit {

// What a typed character becomes at a position of the field (counted from
// 0), or nothing when the field does not take it there.
using CharFilter = std::function<std::optional<std::uint8_t>(int position, std::uint8_t ch)>;

enum class KeyOutcome {
  Ignored,  // not an editing key of a field (Enter, Up, F1, ...)
  Done,     // acted on, possibly without a change (Left at the start)
  Refused,  // a character the field will not take: the caller beeps
};

class FieldEditor {
 public:
  // The starting text is taken as it is, even when longer than
  // `longest_text`: the limit applies to typing only.
  FieldEditor(std::string text, int visible_width, int longest_text, CharFilter filter);

  // A field that gets the focus for the first time puts its cursor just
  // after its text; afterwards the cursor stays where it was left.
  void Focus();

  KeyOutcome HandleKey(int code);

  const std::string& text() const { return text_; }
  int cursor() const { return cursor_; }            // 0 .. text length
  int first_shown() const { return first_shown_; }  // index of the first visible character
  bool insert_mode() const { return insert_; }
  int visible_width() const { return visible_width_; }
  int longest_text() const { return longest_text_; }
  // True when a typed character was refused because the text was at its
  // longest, and no character has been deleted since: what the field holds
  // is then the start of a longer text (typed or pasted), not the whole.
  bool cut() const { return cut_; }
  // Columns from the field's first column to the cursor: always within the
  // visible width when the field scrolls; in a field that does not, a cursor
  // past the last position that can take a character stands just after it.
  int CursorOffset() const;

 private:
  KeyOutcome Type(std::uint8_t ch);
  KeyOutcome RefuseForLength();
  void MoveTo(int position);
  void KeepCursorShown();

  std::string text_;
  int visible_width_;
  int longest_text_;
  CharFilter filter_;
  int cursor_ = 0;
  int first_shown_ = 0;
  bool insert_ = false;
  bool focused_before_ = false;
  bool cut_ = false;
};

}  // namespace quelt::toolkit
