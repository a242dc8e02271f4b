/*
 * Runs a form as a loop that reads one input at a time until an action yields a nonzero result.
 * Control keys are looked up first, then clicks are matched to fields, and remaining keys edit the
 * focused field. The zero-based focus index is shared by these paths, and FocusOn redraws the old
 * field unfocused before changing it.
 */
#include "toolkit/field_manager.h"

#include "platform/console/key_codes.h"
#include "toolkit/beep.h"
#include "platform/base/positions.h"

namespace quelt::toolkit {

ControlKeys StandardControlKeys() {
  return ControlKeys{{{keys::kF10, FormAction::Finish},
                      {keys::kEsc, FormAction::Leave},
                      {keys::kTab, FormAction::NextField},
                      {keys::kShiftTab, FormAction::PreviousField}}};
}

void FieldManager::DrawFocused() {
  InputField& f = *fields_[Offset(focus_)];
  // Must precede drawing: the first focus moves the cursor to the end of the text, which can
  // scroll the shown part.
  f.editor().Focus();
  f.Draw(tk_.video(), colours_, true);
  f.ShowPrompt(tk_.video());
  f.PlaceCursor(tk_.console);
}

void FieldManager::Unfocus() {
  InputField& f = *fields_[Offset(focus_)];
  f.Draw(tk_.video(), colours_, false);
  f.ErasePrompt(tk_.video());
}

void FieldManager::FocusOn(int index) {
  if (index == focus_) return;
  Unfocus();
  focus_ = index;
  DrawFocused();
}

int FieldManager::FieldAt(int col, int row) const {
  for (int i = 0; i < field_count(); ++i)
    if (fields_[Offset(i)]->Hit(col, row)) return i;
  return -1;
}

int FieldManager::Act(FormAction action) {
  const int n = field_count();
  switch (action) {
    case FormAction::Finish:
      // The check's answer counts from 1, so 2 focuses index 1; an answer outside 1..n lets the
      // form finish.
      if (int keep = finish_check_ ? finish_check_(*this) : 0; keep > 0 && keep <= n) {
        Beep(tk_.console);
        FocusOn(keep - 1);
        return 0;
      }
      if (n > 0) Unfocus();
      return kFormFinished;
    case FormAction::Leave: return kFormLeft;
    case FormAction::NextField:
      if (n > 0) FocusOn((focus_ + 1) % n);
      break;
    case FormAction::PreviousField:
      // Adding n keeps the remainder from going negative: from index 0 of 3 fields, (0 + 3 - 1) %
      // 3 gives 2.
      if (n > 0) FocusOn((focus_ + n - 1) % n);
      break;
  }
  return 0;
}

void FieldManager::EditFocused(int code) {
  InputField& f = *fields_[Offset(focus_)];
  switch (f.editor().HandleKey(code)) {
    case KeyOutcome::Refused: Beep(tk_.console); break;
    case KeyOutcome::Done:
      f.Draw(tk_.video(), colours_, true);
      f.PlaceCursor(tk_.console);
      break;
    case KeyOutcome::Ignored: break;
  }
}

int FieldManager::Run() {
  console::CursorState cursor_before = tk_.console.cursor();
  int n = field_count();
  focus_ = 0;
  // Starts at 1 because DrawFocused draws field 0.
  for (int i = 1; i < n; ++i) fields_[Offset(i)]->Draw(tk_.video(), colours_, false);
  if (n > 0) DrawFocused();

  int result = 0;
  while (result == 0) {
    Input in = tk_.keys.Read();
    if (auto action = control_.actions.find(in.code); action != control_.actions.end()) {
      result = Act(action->second);
    } else if (n > 0 && (in.code == keys::kLeftClick || in.code == keys::kLeftDoubleClick)) {
      // A click that hits no field leaves the focus alone.
      if (int hit = FieldAt(in.col, in.row); hit >= 0) FocusOn(hit);
    } else if (n > 0 && !in.is_mouse()) {
      EditFocused(in.code);
    }
  }
  // The form leaves the cursor as it found it.
  tk_.console.SetCursorState(cursor_before);
  return result;
}

}  // namespace quelt::toolkit
