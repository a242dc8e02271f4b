#pragma once
// An input field placed on the screen: its editor, its position, a label
// beside it and a prompt shown while it has the focus. Text fields and
// picture fields differ only in the characters they take.
#include <cstdint>
#include <string>

#include "platform/console/console.h"
#include "toolkit/field_colours.h"
#include "toolkit/field_editor.h"
#include "toolkit/glyphs.h"
#include "toolkit/screen_writer.h"

namespace quelt::toolkit {

// What an empty position of a field shows: a small centred dot.
inline constexpr std::uint8_t kEmptyPosition = glyphs::kMiddleDot;

class InputField {
 public:
  virtual ~InputField() = default;
  InputField(const InputField&) = delete;
  InputField& operator=(const InputField&) = delete;

  // The label ends two columns before the field, one blank column between.
  void SetLabel(std::string text);
  void SetPrompt(int col, int row, std::string text);

  FieldEditor& editor() { return editor_; }
  const FieldEditor& editor() const { return editor_; }
  const std::string& text() const { return editor_.text(); }
  int col() const { return col_; }
  int row() const { return row_; }

  // The field and its label in the focused or unfocused colours.
  void Draw(console::VideoMemory& vm, const FieldColours& colours, bool focused) const;
  // The prompt over the colours already on the screen, and its erasure.
  void ShowPrompt(console::VideoMemory& vm) const;
  void ErasePrompt(console::VideoMemory& vm) const;
  // The text cursor at the editing position, shaped by the insert mode.
  void PlaceCursor(console::Console& c) const;
  // True when the cell belongs to the field or to its label.
  bool Hit(int col, int row) const;

 protected:
  InputField(int col, int row, std::string text, int visible_width, int longest_text, CharFilter filter)
      : editor_(std::move(text), visible_width, longest_text, std::move(filter)), col_(col), row_(row) {}

 private:
  FieldEditor editor_;
  int col_;
  int row_;
  std::string label_;
  std::string prompt_;
  int prompt_col_ = 1;
  int prompt_row_ = 1;
};

}  // namespace quelt::toolkit
