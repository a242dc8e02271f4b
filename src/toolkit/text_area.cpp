/*
 * Runs an editing pass as a loop: place the cursor, read one input, let the model act on it,
 * redraw the whole box. The model counts lines and columns from 0, and the inner rectangle's
 * corner converts them to screen cells and clicks back again.
 */
#include "toolkit/text_area.h"

#include <string>

#include "platform/console/key_codes.h"
#include "toolkit/scroll_bar.h"
#include "toolkit/window.h"
#include "platform/base/positions.h"

namespace quelt::toolkit {

TextArea::TextArea(Toolkit& tk, LineStore& lines, const Rect& outer, int width, const TextAreaLook& look, int end_key)
    : tk_(tk),
      outer_(outer),
      inner_(outer.Interior()),
      model_(lines, width, outer.Interior().height()),
      look_(look),
      end_key_(end_key) {
  constexpr std::size_t kBytes = TextAreaModel::kWorkingCapacity + 1;
  if (!tk_.heap.Allocate(kBytes)) WindowError();
  // HeapBlock counts nothing itself; it only takes over the bytes allocated above, so their
  // release comes with its end.
  storage_ = HeapBlock(tk_.heap, kBytes);
}

void TextArea::Draw(bool editing) {
  VideoMemory& vm = tk_.video();
  std::uint8_t text_attr = editing ? look_.colours.text_focused : look_.colours.text;
  DrawFrame(vm, outer_, editing ? look_.frame_style_editing : look_.frame_style_after,
            editing ? look_.colours.label_focused : look_.colours.label);
  FillRect(vm, inner_, ' ', text_attr);
  const std::size_t width = SizeOf(model_.width());
  for (int row = 0; row < model_.rows(); ++row) {
    std::string text = model_.Line(model_.first() + row);
    // Padding to the full width gives every row the same length, and a longer line is cut.
    text.resize(width, ' ');
    WriteText(vm, inner_.c1, inner_.r1 + row, text_attr, text);
  }
  if (has_scroll_bar())
    DrawVerticalScrollBar(vm, scroll_bar_column(), inner_.r1, inner_.r2, model_.line() + 1, model_.count(), text_attr);
}

void TextArea::ShowCursor() {
  tk_.console.SetCursorShape(model_.insert() ? console::CursorShape::HalfBlock : console::CursorShape::Underline);
  tk_.console.SetCursor(inner_.c1 + model_.col(), inner_.r1 + model_.cursor_row());
}

void TextArea::Click(int col, int row) {
  if (row < inner_.r1 || row > inner_.r2) return;
  if (col >= inner_.c1 && col < inner_.c1 + model_.width()) {
    model_.ClickText(row - inner_.r1, col - inner_.c1);
  } else if (has_scroll_bar() && col == scroll_bar_column()) {
    // The bar's end rows are arrows, so the track lies between them: with inner rows 5 to 14, a
    // click on row 8 is cell 2 of 8.
    if (row == inner_.r1)
      model_.Key(keys::kUp, end_key_);
    else if (row == inner_.r2)
      model_.Key(keys::kDown, end_key_);
    else
      model_.ClickTrack(row - inner_.r1 - 1, inner_.height() - 2);
  }
}

int TextArea::Run() {
  model_.Open();
  Draw(true);
  for (;;) {
    ShowCursor();
    Input in = tk_.keys.Read();
    if (in.code == keys::kLeftClick || in.code == keys::kLeftDoubleClick) {
      Click(in.col, in.row);
    } else if (load_ && in.code == load_key_) {
      // Stored first so that the callback finds the latest edits in the lines; Open() then rereads
      // them and resets the cursor.
      model_.StoreLine();
      if (load_()) model_.Open();
    } else if (!in.is_mouse()) {
      auto outcome = model_.Key(in.code, end_key_);
      if (outcome != TextAreaModel::Outcome::Continue) {
        model_.StoreLine();
        Draw(false);
        return in.code;
      }
    }
    Draw(true);
  }
}

}  // namespace quelt::toolkit
