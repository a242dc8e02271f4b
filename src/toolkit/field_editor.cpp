#include "toolkit/field_editor.h"

#include <algorithm>

#include "platform/console/key_codes.h"
#include "platform/base/positions.h"

namespace quelt::toolkit {

FieldEditor::FieldEditor(std::string text, int visible_width, int longest_text, CharFilter filter)
    : text_(std::move(text)),
      visible_width_(std::max(1, visible_width)),
      longest_text_(std::max(1, longest_text)),
      filter_(std::move(filter)) {}

void FieldEditor::Focus() {
  if (!focused_before_) {
    focused_before_ = true;
    MoveTo(CountOf(text_));
  }
}

int FieldEditor::CursorOffset() const { return std::min(cursor_ - first_shown_, visible_width_); }

void FieldEditor::MoveTo(int position) {
  cursor_ = std::clamp(position, 0, CountOf(text_));
  KeepCursorShown();
}

// The shown part follows the cursor, and after deletions it moves back so
// that it holds no more empty positions than needed. A field that scrolls
// keeps its cursor inside its columns at every length, a full field too: the
// text moves on by one so the cursor can stand after it. A field that shows
// all the positions it can take never scrolls: a cursor past its last
// position stands just after the field.
void FieldEditor::KeepCursorShown() {
  const bool scrolls = longest_text_ > visible_width_;
  const int length = CountOf(text_);
  int anchor = scrolls ? cursor_ : std::min(cursor_, longest_text_ - 1);
  int last = scrolls ? length : std::min(length, longest_text_ - 1);
  first_shown_ = std::min(first_shown_, std::max(0, last - visible_width_ + 1));
  if (anchor < first_shown_) first_shown_ = anchor;
  if (anchor >= first_shown_ + visible_width_) first_shown_ = anchor - visible_width_ + 1;
}

KeyOutcome FieldEditor::RefuseForLength() {
  cut_ = true;
  return KeyOutcome::Refused;
}

KeyOutcome FieldEditor::Type(std::uint8_t ch) {
  std::optional<std::uint8_t> stored = filter_ ? filter_(cursor_, ch) : std::optional<std::uint8_t>(ch);
  if (!stored) return KeyOutcome::Refused;
  int length = CountOf(text_);
  auto c = static_cast<char>(*stored);
  if (insert_) {
    if (length >= longest_text_) return RefuseForLength();
    text_.insert(text_.begin() + cursor_, c);
  } else {
    if (cursor_ >= longest_text_) return RefuseForLength();
    if (cursor_ < length)
      text_[Offset(cursor_)] = c;
    else
      text_.push_back(c);
  }
  MoveTo(cursor_ + 1);
  return KeyOutcome::Done;
}

KeyOutcome FieldEditor::HandleKey(int code) {
  int length = CountOf(text_);
  switch (code) {
    case keys::kLeft: MoveTo(cursor_ - 1); return KeyOutcome::Done;
    case keys::kRight: MoveTo(cursor_ + 1); return KeyOutcome::Done;
    case keys::kHome: MoveTo(0); return KeyOutcome::Done;
    case keys::kEnd: MoveTo(length); return KeyOutcome::Done;
    case keys::kBackspace:
      if (cursor_ > 0) {
        cut_ = false;
        text_.erase(IndexOf(cursor_), 1);
        MoveTo(cursor_ - 1);
      }
      return KeyOutcome::Done;
    case keys::kDel:
      if (cursor_ < length) {
        cut_ = false;
        text_.erase(Offset(cursor_), 1);
        KeepCursorShown();
      }
      return KeyOutcome::Done;
    case keys::kAltD:
      cut_ = false;
      text_.clear();
      MoveTo(0);
      return KeyOutcome::Done;
    case keys::kIns: insert_ = !insert_; return KeyOutcome::Done;
    case keys::kEnter: return KeyOutcome::Ignored;
    default: break;
  }
  if (code >= 0 && code < keys::kExtendedBase) return Type(static_cast<std::uint8_t>(code));
  return KeyOutcome::Ignored;
}

}  // namespace quelt::toolkit
