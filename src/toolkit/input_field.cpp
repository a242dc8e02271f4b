/*
 * Draws a field, its label and its prompt into video memory and tells which cells belong to it.
 * The editor holds the text and the scroll position; this code turns them into screen columns.
 * Drawing and hit testing take the label's column from one helper, so they agree.
 */
#include "toolkit/input_field.h"

#include "platform/base/positions.h"

namespace quelt::toolkit {

void InputField::SetLabel(std::string text) { label_ = std::move(text); }

void InputField::SetPrompt(int col, int row, std::string text) {
  prompt_col_ = col;
  prompt_row_ = row;
  prompt_ = std::move(text);
}

namespace {
// A field at column 20 with the label "Name" gives 20 - 1 - 4 = 15, so the label covers 15 to 18.
int LabelColumn(int field_col, const std::string& label) { return field_col - 1 - CountOf(label); }
}  // namespace

void InputField::Draw(console::VideoMemory& vm, const FieldColours& colours, bool focused) const {
  const std::string& t = editor_.text();
  std::string shown(SizeOf(editor_.visible_width()), static_cast<char>(kEmptyPosition));
  for (int i = 0; i < editor_.visible_width(); ++i) {
    std::size_t at = Offset(editor_.first_shown() + i);
    if (at < t.size()) shown[Offset(i)] = t[at];
  }
  WriteText(vm, col_, row_, focused ? colours.text_focused : colours.text, shown);
  if (!label_.empty())
    WriteText(vm, LabelColumn(col_, label_), row_, focused ? colours.label_focused : colours.label, label_);
}

void InputField::ShowPrompt(console::VideoMemory& vm) const { WriteText(vm, prompt_col_, prompt_row_, 0, prompt_); }

// Blanks as many cells as the current prompt has, so erase a shown prompt before SetPrompt()
// replaces it.
void InputField::ErasePrompt(console::VideoMemory& vm) const {
  WriteText(vm, prompt_col_, prompt_row_, 0, std::string(prompt_.size(), ' '));
}

void InputField::PlaceCursor(console::Console& c) const {
  c.SetCursor(col_ + editor_.CursorOffset(), row_);
  c.SetCursorShape(editor_.insert_mode() ? console::CursorShape::HalfBlock : console::CursorShape::Underline);
}

bool InputField::Hit(int col, int row) const {
  if (row != row_) return false;
  if (col >= col_ && col < col_ + editor_.visible_width()) return true;
  int label_col = LabelColumn(col_, label_);
  // The blank column between label and field is not a hit.
  return !label_.empty() && col >= label_col && col < label_col + CountOf(label_);
}

}  // namespace quelt::toolkit
