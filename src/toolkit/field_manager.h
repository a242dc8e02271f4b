#pragma once
// A form: fields in order, one of them focused, and a control-keys item that
// turns keys into form actions (finish, leave, next and previous field).
// Run() draws the fields, reads keys until the form ends and returns the
// form result. Every other key goes to the focused field.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "toolkit/input_field.h"
#include "toolkit/toolkit.h"
#include "platform/base/positions.h"

namespace quelt::toolkit {

// What Run() returns.
inline constexpr int kFormFinished = 3;  // the finish key, with the fields as edited
inline constexpr int kFormLeft = 4;      // the leave key

enum class FormAction { Finish, Leave, NextField, PreviousField };

// Takes no focus and draws nothing: only its keys.
struct ControlKeys {
  std::map<int, FormAction> actions;
};

class FieldManager {
 public:
  explicit FieldManager(Toolkit& tk) : tk_(tk) {}

  void SetControlKeys(ControlKeys keys) { control_ = std::move(keys); }
  void SetColours(const FieldColours& colours) { colours_ = colours; }
  // Asked when the finish key is pressed: 0 lets the form finish; the number
  // of a field keeps it running with the focus on that field, after a beep
  // (the check says why on the screen).
  void SetFinishCheck(std::function<int(const FieldManager&)> check) { finish_check_ = std::move(check); }
  // Fields take the focus in the order they were added. Returns the field.
  template <typename F>
  F& Add(std::unique_ptr<F> field) {
    F& ref = *field;
    fields_.push_back(std::move(field));
    return ref;
  }

  int Run();

  int field_count() const { return CountOf(fields_); }
  // Fields count from 1.
  const InputField& field(int n) const { return *fields_.at(IndexOf(n)); }
  int focused() const { return focus_ + 1; }

 private:
  void DrawFocused();
  void Unfocus();
  void FocusOn(int index);
  int FieldAt(int col, int row) const;
  // What one of the form's own keys does: kFormFinished, kFormLeft, or 0 to go on.
  int Act(FormAction action);
  // A key for the focused field, which edits it or is refused with a beep.
  void EditFocused(int code);

  Toolkit& tk_;
  ControlKeys control_;
  FieldColours colours_;
  std::vector<std::unique_ptr<InputField>> fields_;
  std::function<int(const FieldManager&)> finish_check_;
  int focus_ = 0;
};

// F10 finishes, ESC leaves, TAB and Shift-TAB move the focus.
ControlKeys StandardControlKeys();

}  // namespace quelt::toolkit
