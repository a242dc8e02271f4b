/*
 * Runs the directory list window: it reads keys and mouse events, passes them to the model, and
 * redraws the whole window after a change. The model holds the entries and the highlight, the
 * source says which directory is current, and this code keeps the frame, the colours and the
 * ending code. Run loops until a key or a mouse event yields a nonzero ending code. Mouse hit
 * tests and drawing work from the same frame and column width, so a change to the layout must be
 * made in both.
 */
#include "toolkit/dir_list.h"

#include <algorithm>

#include "platform/console/key_codes.h"
#include "toolkit/beep.h"
#include "toolkit/dir_list_detail.h"
#include "toolkit/scroll_bar.h"
#include "platform/base/positions.h"

namespace quelt::toolkit {

namespace {

constexpr std::size_t kTitleLength = 39;
constexpr std::uint8_t kRightPointer = 16;  // ►
constexpr std::uint8_t kLeftPointer = 17;   // ◄
constexpr std::uint8_t kSeparator = 196;    // ─

// The interior and its entries on a monochrome display: plain, and the
// highlight bright.
constexpr std::uint8_t kMonoEntry = 7;
constexpr std::uint8_t kMonoHighlight = 15;

// The cursor, pointer and double-click wait as they were before a run, put
// back however the run ends.
class RunState {
 public:
  // Must be built before Run changes the cursor or the pointer, since it saves them as it finds
  // them.
  explicit RunState(Toolkit& tk)
      : tk_(tk),
        cursor_(tk.console.cursor()),
        pointer_(tk.console.pointer_visible()),
        wait_(tk.keys, KeyReader::kDefaultDoubleClickMs) {}
  ~RunState() {
    tk_.console.SetCursorState(cursor_);
    tk_.console.SetPointerVisible(pointer_);
  }
  RunState(const RunState&) = delete;
  RunState& operator=(const RunState&) = delete;

 private:
  Toolkit& tk_;
  console::CursorState cursor_;
  bool pointer_;
  DoubleClickWait wait_;
};

}  // namespace

// The directory and highlight colours are not among the parameters and keep their defaults.
void DirList::SetColours(std::uint8_t frame, std::uint8_t body, std::uint8_t title, std::uint8_t icons) {
  colours_.frame = frame;
  colours_.body = body;
  colours_.title = title;
  colours_.icons = icons;
}

// Reads with the current mask and attributes. SetMask and SetAttributes clear loaded_, so the next
// sort or run reads again.
void DirList::Load() {
  model_.Load(source_, mask_, attrs_);
  loaded_ = true;
}

void DirList::SortByExtensionThenName(bool ascending) {
  if (!loaded_) Load();
  model_.SortByExtensionThenName(ascending);
}

// When the source cannot enter the directory, the present listing and highlight stay and the user
// hears a beep.
void DirList::OpenHighlighted() {
  if (!source_.Enter(model_.highlighted_entry().name)) {
    Beep(tk_.console);
    return;
  }
  Load();
  Draw();
}

int DirList::Run() {
  if (!loaded_) Load();
  model_.Highlight(0);
  RunState before(tk_);
  // A window left open by an earlier run is used again, not opened a second time over itself.
  if (!window_) window_.emplace(tk_, frame_);
  if (tk_.colour()) tk_.console.SetCursorShape(console::CursorShape::Hidden);
  if (tk_.console.mouse_present()) tk_.console.SetPointerVisible(true);
  Draw();

  // Cleared because the loop runs only while it is zero; the code of an earlier run would end this
  // one at once.
  end_code_ = 0;
  while (end_code_ == 0) {
    Input in = tk_.keys.Read();
    if (in.is_mouse()) {
      if (auto end = Mouse(in)) end_code_ = *end;
      continue;
    }
    switch (model_.Key(in.code)) {
      case ListAction::Moved: Draw(); break;
      case ListAction::OpenDirectory: OpenHighlighted(); break;
      case ListAction::Refuse: Beep(tk_.console); break;
      case ListAction::Choose:
      // The key's own code is the result, so the caller tells choosing from leaving by its value.
      case ListAction::Leave: end_code_ = in.code; break;
      case ListAction::None: break;
    }
  }
  return end_code_;
}

// Tests the close mark, the right border, the bottom border and then the interior. Only left
// clicks count; a click that hits nothing returns no code and the run goes on.
std::optional<int> DirList::Mouse(const Input& in) {
  if (in.code != keys::kLeftClick && in.code != keys::kLeftDoubleClick) return std::nullopt;
  const Rect& f = frame_;
  const Rect inside = frame_.Interior();
  const int n = model_.count();

  if (in.row == f.r1 && in.col >= f.c1 + 2 && in.col <= f.c1 + 4) return keys::kEsc;  // the close mark

  // The right border's bar: arrows step by one entry, the track jumps.
  if (in.col == f.c2 && in.row > f.r1 && in.row < f.r2) {
    if (in.row == inside.r1) {
      model_.Key(keys::kUp);
    } else if (in.row == inside.r2) {
      model_.Key(keys::kDown);
    } else {
      // The track lies between the two arrows. With the default frame the interior rows are 10 to
      // 18, so the arrows are on 10 and 18, row 11 is track cell 0, and there are 9 - 2 = 7 cells.
      // Positions count from 1 and the model's indexes from 0, hence the last - 1.
      model_.Highlight(PositionOnTrackCell(in.row - inside.r1 - 1, n, inside.height() - 2) - 1);
    }
    Draw();
    return std::nullopt;
  }
  // The bottom border's bar: arrows step by one column.
  if (in.row == f.r2 && in.col > f.c1 && in.col < f.c2) {
    if (in.col == inside.c1) {
      model_.Key(keys::kLeft);
    } else if (in.col == inside.c2) {
      model_.Key(keys::kRight);
    } else {
      model_.Highlight(PositionOnTrackCell(in.col - inside.c1 - 1, n, inside.width() - 2) - 1);
    }
    Draw();
    return std::nullopt;
  }

  if (!inside.Contains(in.col, in.row)) return std::nullopt;
  // With the default frame, column 46 gives (46 - 16) / 15 = 2, the third column shown. A negative
  // index means there is no entry in that cell.
  int index = model_.EntryAt((in.col - inside.c1) / kColumnWidth, in.row - inside.r1);
  if (index < 0) return std::nullopt;
  model_.Highlight(index);
  Draw();
  // A click or a double click opens a subdirectory; only a double click on a
  // file chooses it, and a double click on the placeholder is refused.
  if (model_.placeholder()) {
    if (in.code == keys::kLeftDoubleClick) Beep(tk_.console);
    return std::nullopt;
  }
  if (model_.highlighted_entry().is_directory()) {
    OpenHighlighted();
    return std::nullopt;
  }
  if (in.code == keys::kLeftDoubleClick) return keys::kLeftDoubleClick;
  return std::nullopt;
}

// Paints from the back to the front: the fill would wipe out the entries and the detail line, and
// the frame would overwrite the marks, the title and the scroll bars on its borders.
void DirList::Draw() {
  auto& vm = tk_.video();
  const Rect& f = frame_;
  DropShadow(vm, f);
  DrawFrame(vm, f, style_, colours_.frame);
  FillRect(vm, frame_.Interior(), ' ', tk_.colour() ? colours_.body : kMonoEntry);
  DrawCloseMark(vm, f, colours_.frame, colours_.icons);
  DrawZoomMark(vm, f, colours_.frame, colours_.icons);
  std::string title = model_.directory() + mask_;
  DrawTitle(vm, f, colours_.title, std::string_view(title).substr(0, kTitleLength), true);
  DrawEntries();
  // One row below the entries: 9 + 7 + 1 = 17 with the default frame, which leaves row 18 for the
  // detail line.
  const int separator_row = f.r1 + DirListModel::kRows + 1;
  FillRect(vm, Rect{f.c1 + 1, separator_row, f.c2 - 1, separator_row}, kSeparator, colours_.frame);
  DrawDetail();
  DrawScrollBars();
}

void DirList::DrawEntries() {
  auto& vm = tk_.video();
  const Rect inside = frame_.Interior();
  const bool colour = tk_.colour();
  for (int column = 0; column < DirListModel::kShownColumns; ++column) {
    int col = inside.c1 + column * kColumnWidth;
    // The last column is cut at the right border. With the default frame the fourth starts at 61,
    // so 64 - 61 + 1 = 4 characters of it show.
    int width = std::min(kColumnWidth, inside.c2 - col + 1);
    if (width <= 0) break;
    for (int row = 0; row < DirListModel::kRows; ++row) {
      int index = model_.EntryAt(column, row);
      if (index < 0) continue;
      const DirectoryEntry& e = model_.entries()[Offset(index)];
      bool highlighted = index == model_.highlighted();
      std::string cell;
      std::uint8_t attr;
      if (colour) {
        cell = e.name;
        attr = highlighted ? colours_.highlight : e.is_directory() ? colours_.directory : colours_.body;
      } else if (highlighted) {
        cell = static_cast<char>(kRightPointer) + e.name.str();
        // Fills or cuts to 14 characters so that the closing pointer is always the 15th. A
        // 12-character name gets one blank before it.
        cell.resize(kColumnWidth - 1, ' ');
        cell.push_back(static_cast<char>(kLeftPointer));
        attr = kMonoHighlight;
      } else {
        cell = e.name;
        attr = kMonoEntry;
      }
      // Padded to the full column so that the highlight covers the whole cell and not just the
      // name.
      cell.resize(SizeOf(kColumnWidth), ' ');
      WriteText(vm, col, inside.r1 + row, attr, std::string_view(cell).substr(0, SizeOf(width)));
    }
  }
}

void DirList::DrawDetail() {
  const Rect inside = frame_.Interior();
  std::string line =
      model_.placeholder() ? std::string(DirListModel::kPlaceholderDetail) : DetailLine(model_.highlighted_entry());
  WriteCentredBetween(tk_.video(), inside.c1, inside.c2, inside.r2, colours_.title, line);
}

// Both bars show the same thing, the highlighted entry's place in the whole list, counted from 1.
void DirList::DrawScrollBars() {
  auto& vm = tk_.video();
  const Rect inside = frame_.Interior();
  int v = model_.highlighted() + 1, n = model_.count();
  DrawVerticalScrollBar(vm, frame_.c2, inside.r1, inside.r2, v, n, colours_.frame);
  DrawHorizontalScrollBar(vm, frame_.r2, inside.c1, inside.c2, v, n, colours_.frame);
}

}  // namespace quelt::toolkit
