#pragma once
// The word-wrapping text area: a framed box over lines it edits in place,
// with a vertical scroll bar when there are more lines than rows, an
// insert/overtype switch shown by the cursor's shape, an end key, and one
// look while editing and another after. The keys act on a TextAreaModel;
// this class reads them through the key reader and draws.
#include <cstdint>
#include <functional>

#include "toolkit/field_colours.h"
#include "toolkit/heap.h"
#include "toolkit/line_store.h"
#include "toolkit/screen_writer.h"
#include "toolkit/text_area_model.h"
#include "toolkit/toolkit.h"

namespace quelt::toolkit {

// The frame's box style while editing and after; the text and the frame in
// the field colours, focused while editing.
struct TextAreaLook {
  int frame_style_editing = 0;
  int frame_style_after = 0;
  FieldColours colours;
};

class TextArea {
 public:
  // The frame is drawn on `outer`. Inside it, `width` text columns from the
  // left, one row per line shown, and the scroll bar in the last column.
  // Takes the working line's storage from the toolkit heap until released.
  TextArea(Toolkit& tk, LineStore& lines, const Rect& outer, int width, const TextAreaLook& look, int end_key);

  // One pass of editing: the text reflowed as on opening and drawn, keys and
  // clicks until the end key or ESC, then the working line stored and the
  // area drawn in its after-editing look. Returns the key that ended it.
  int Run();
  // A key that neither edits nor ends the pass: `load` puts new text into
  // the lines and says whether it did. The text is then taken as on
  // opening; when it did not, nothing changes.
  void OnLoadKey(int key, std::function<bool()> load) {
    load_key_ = key;
    load_ = std::move(load);
  }

  // Frame, text rows and scroll bar, in the editing or the after look.
  void Draw(bool editing);

  TextAreaModel& model() { return model_; }
  const Rect& inner() const { return inner_; }
  bool has_scroll_bar() const { return model_.count() > model_.rows(); }
  int scroll_bar_column() const { return inner_.c2; }

 private:
  void Click(int col, int row);
  void ShowCursor();

  Toolkit& tk_;
  Rect outer_;
  Rect inner_;
  TextAreaModel model_;
  TextAreaLook look_;
  int end_key_;
  int load_key_ = 0;
  std::function<bool()> load_;
  HeapBlock storage_;
};

}  // namespace quelt::toolkit
