#pragma once
// The description's text area without drawing, as the description editor
// sets it up: the ten lines edited in place, 45 columns, 9 rows shown.
#include <string>

#include "program/records/description_lines.h"
#include "platform/console/key_codes.h"
#include "toolkit/line_store.h"
#include "toolkit/text_area_model.h"

namespace quelt::fuzz {

inline constexpr int kDescriptionRows = 9;

class DescriptionArea {
 public:
  explicit DescriptionArea(describe::DescriptionLines& lines)
      : bound_(lines), model_(bound_, describe::kDescriptionWidth, kDescriptionRows) {}

  void Open() { model_.Open(); }
  // false when the key ends the pass (F10 or ESC).
  bool Key(int code) { return model_.Key(code, keys::kF10) == toolkit::TextAreaModel::Outcome::Continue; }
  void ClickText(int row, int col) { model_.ClickText(row, col); }
  void ClickTrack(int cell) { model_.ClickTrack(cell, kDescriptionRows); }
  void End() { model_.StoreLine(); }

  int count() const { return model_.count(); }
  std::string Line(int i) const { return model_.Line(i); }
  int line() const { return model_.line(); }
  int col() const { return model_.col(); }
  int first() const { return model_.first(); }

 private:
  toolkit::BoundLines<describe::DescriptionLines> bound_;
  toolkit::TextAreaModel model_;
};

}  // namespace quelt::fuzz
