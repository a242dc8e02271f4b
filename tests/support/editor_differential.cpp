/*
 * Drives the text area and the model through the same events in lock step and stops at the first
 * step after which they differ, returning a report of both. Each side is copied into one plain
 * snapshot, so a single comparison and a single printer serve both. The events played so far are
 * kept as text for the report. When a pass ends, the store is checked against the model's lines as
 * well.
 */
#include "support/editor_differential.h"

#include <sstream>

#include "platform/console/key_codes.h"
#include "support/editor_model.h"
#include "toolkit/text_area_model.h"

namespace quelt::testing {

namespace {

struct Seen {
  std::vector<std::string> lines;
  int line, col, first;
  bool insert;
  friend bool operator==(const Seen&, const Seen&) = default;
};

Seen Of(const toolkit::TextAreaModel& area) {
  Seen s{{}, area.line(), area.col(), area.first(), area.insert()};
  for (int i = 0; i < area.count(); ++i) s.lines.push_back(area.Line(i));
  return s;
}

Seen Of(const EditorModel& model) { return {model.Lines(), model.line(), model.col(), model.first(), model.insert()}; }

// Positions are kept from 0 and printed from 1; the brackets make blanks at a line's end visible.
std::string Shown(const Seen& s) {
  std::ostringstream os;
  for (const auto& l : s.lines) os << "  [" << l << "]\n";
  os << "  cursor line " << s.line + 1 << " col " << s.col + 1 << ", first shown " << s.first + 1
     << (s.insert ? ", insert" : ", overtype") << "\n";
  return os.str();
}

std::string Named(const EditorEvent& e) {
  switch (e.kind) {
    case EditorEvent::Kind::ClickText:
      return "click text row " + std::to_string(e.row) + " col " + std::to_string(e.col);
    case EditorEvent::Kind::ClickScrollBar: return "click scroll bar row " + std::to_string(e.row);
    case EditorEvent::Kind::Key: break;
  }
  // Codes 33 to 126 print as their character, so 65 is 'A'; a space prints as "key 32".
  if (e.code > 32 && e.code < 127) return std::string("'") + static_cast<char>(e.code) + "'";
  return "key " + std::to_string(e.code);
}

}  // namespace

std::string DifferenceFromModel(toolkit::LineStore& store, const std::vector<EditorEvent>& events) {
  // Copied before the text area can change the store: the model starts from this copy and a report
  // lists it.
  std::vector<std::string> start;
  for (int i = 0; i < store.count(); ++i) start.push_back(store.Line(i));
  EditorModel model(start);
  toolkit::TextAreaModel area(store, EditorModel::kWidth, EditorModel::kRows);
  model.Open();
  area.Open();

  std::string done = "open";
  auto differs = [&]() -> std::string {
    const Seen want = Of(model);
    const Seen got = Of(area);
    if (want == got) return {};
    std::ostringstream os;
    os << "after " << done << "\nstarting from:\n";
    for (const auto& l : start) os << "  [" << l << "]\n";
    os << "the model:\n" << Shown(want) << "the text area:\n" << Shown(got);
    return os.str();
  };
  if (std::string d = differs(); !d.empty()) return d;

  for (const EditorEvent& e : events) {
    done += ", " + Named(e);
    bool goes_on = true;
    switch (e.kind) {
      case EditorEvent::Kind::Key:
        goes_on = model.Key(e.code);
        // On any outcome but Continue the line is stored at once, as the store is compared below
        // when the pass ends.
        if (area.Key(e.code, keys::kF10) != toolkit::TextAreaModel::Outcome::Continue) area.StoreLine();
        break;
      case EditorEvent::Kind::ClickText:
        model.ClickText(e.row, e.col);
        area.ClickText(e.row, e.col);
        break;
      case EditorEvent::Kind::ClickScrollBar:
        model.ClickScrollBar(e.row);
        // The area has no call for the whole bar: its end rows are played as the Up and Down keys,
        // and the rows between count from 0 on the track. Of nine rows, row 3 is row 2 of a track
        // of 7.
        if (e.row == 0)
          area.Key(keys::kUp, keys::kF10);
        else if (e.row == EditorModel::kRows - 1)
          area.Key(keys::kDown, keys::kF10);
        else
          area.ClickTrack(e.row - 1, EditorModel::kRows - 2);
        break;
    }
    if (std::string d = differs(); !d.empty()) return d;
    if (!goes_on) {
      // What the pass leaves in the lines is what it showed.
      for (int i = 0; i < store.count(); ++i)
        if (store.Line(i) != model.Lines()[static_cast<std::size_t>(i)])
          return "after " + done + ": line " + std::to_string(i + 1) + " stored as [" + store.Line(i) + "]";
      // F10 leaves any later events unplayed; another key that ends a pass opens both sides again,
      // and that opening is compared too.
      if (e.code == keys::kF10) return {};
      model.Open();
      area.Open();
      done += ", open";
      if (std::string d = differs(); !d.empty()) return d;
    }
  }
  return {};
}

}  // namespace quelt::testing
