/*
 * Shows a centred menu and runs its own input loop until a row is chosen or ESC ends it. Rows
 * count from 1, which leaves 0 free to mean no row or ESC. Run() picks a first row, opens the
 * window, draws, then turns inputs into a new highlight or a result. Erasing the message and
 * redrawing the old row both read the highlighted row, so Highlight() changes it only after they
 * have run.
 */
#include "toolkit/popup_menu.h"

#include <algorithm>
#include <cctype>

#include "platform/console/key_codes.h"
#include "toolkit/beep.h"
#include "toolkit/window.h"
#include "platform/base/positions.h"

namespace quelt::toolkit {

namespace {
constexpr int kMargin = 2;  // blank columns between the frame and the row texts
}  // namespace

// "~F~ile" has 6 characters and 2 marks, so it shows as 4.
int ShownLength(const std::string& text) {
  return CountOf(text) - static_cast<int>(std::count(text.begin(), text.end(), '~'));
}

void PopupMenu::AddRow(std::string text) {
  Row r;
  r.separator = text == "-";
  r.text = std::move(text);
  rows_.push_back(std::move(r));
}

// Rows must be added first: at() throws for a row past the last.
void PopupMenu::SetHotkey(int row, int key_code) { rows_.at(IndexOf(row)).hotkey = key_code; }

void PopupMenu::SetMessage(int row, std::string message) { rows_.at(IndexOf(row)).message = std::move(message); }

void PopupMenu::SetColours(std::uint8_t hot_hi, std::uint8_t text_hi, std::uint8_t hot, std::uint8_t text,
                           std::uint8_t disabled) {
  colours_.hotkey_highlighted = hot_hi;
  colours_.text_highlighted = text_hi;
  colours_.hotkey = hot;
  colours_.text = text;
  colours_.disabled = disabled;
}

int PopupMenu::ShownWidth() const {
  int w = 0;
  for (const Row& r : rows_)
    if (!r.separator) w = std::max(w, ShownLength(r.text));
  return w;
}

// With a widest text of 10 and 5 rows on an 80 by 25 screen the frame is 16 by 7, from column 32,
// row 9 to column 47, row 15. The title does not widen it.
Rect PopupMenu::Frame() const {
  int width = ShownWidth() + 2 * kMargin + 2;
  int height = CountOf(rows_) + 2;
  int c1 = (tk_.video().columns() - width) / 2;
  int r1 = (tk_.video().rows() - height) / 2;
  return Rect{c1, r1, c1 + width - 1, r1 + height - 1};
}

bool PopupMenu::Selectable(int row) const {
  return row >= 1 && row <= CountOf(rows_) && !rows_[IndexOf(row)].separator;
}

// Wraps at both ends and passes over separators. With 5 rows, down from 5 gives (5 - 1 + 1 + 5) %
// 5 + 1 = 1. Home and End start from 0 and n + 1, just outside the rows. Without a selectable row
// it returns the starting number unchanged.
int PopupMenu::Step(int from, int delta) const {
  int n = CountOf(rows_);
  int row = from;
  for (int i = 0; i < n; ++i) {
    row = (row - 1 + delta + n) % n + 1;
    if (Selectable(row)) return row;
  }
  return from;
}

int PopupMenu::RowAt(int col, int row) const {
  Rect f = Frame();
  // The frame's top row gives 0 and its bottom row n + 1, both refused by Selectable().
  int k = row - f.r1;
  if (col <= f.c1 || col >= f.c2 || !Selectable(k)) return 0;
  return k;
}

void PopupMenu::DrawRow(int row, bool highlighted) {
  Rect f = Frame();
  const Row& r = rows_[IndexOf(row)];
  int screen_row = f.r1 + row;
  auto& vm = tk_.video();
  if (r.separator) {
    // The tees replace the frame's own side characters, so rows must be drawn after the frame.
    WriteText(vm, f.c1, screen_row, colours_.frame, "\xC3");
    for (int c = f.c1 + 1; c < f.c2; ++c) WriteText(vm, c, screen_row, colours_.frame, "\xC4");
    WriteText(vm, f.c2, screen_row, colours_.frame, "\xB4");
    return;
  }
  std::uint8_t text_attr = highlighted ? colours_.text_highlighted : colours_.text;
  std::uint8_t hot_attr = highlighted ? colours_.hotkey_highlighted : colours_.hotkey;
  int col = f.c1 + 1 + kMargin;
  bool in_hotkey = false;
  // The marks only switch the colour; the key that chooses the row comes from SetHotkey().
  for (char ch : r.text) {
    if (ch == '~') {
      in_hotkey = !in_hotkey;
      continue;
    }
    WriteText(vm, col++, screen_row, in_hotkey ? hot_attr : text_attr, std::string_view(&ch, 1));
  }
}

void PopupMenu::EraseMessage() {
  const std::string& m = rows_[IndexOf(highlighted_)].message;
  WriteText(tk_.video(), message_col_, message_row_, 0, std::string(m.size(), ' '));
}

void PopupMenu::Highlight(int row) {
  if (row == highlighted_) return;
  EraseMessage();
  DrawRow(highlighted_, false);
  highlighted_ = row;
  DrawRow(highlighted_, true);
  WriteText(tk_.video(), message_col_, message_row_, 0, rows_[IndexOf(row)].message);
}

void PopupMenu::Draw() {
  Rect f = Frame();
  auto& vm = tk_.video();
  DropShadow(vm, f);
  DrawFrame(vm, f, frame_style_, colours_.frame);
  DrawCloseMark(vm, f, colours_.frame, colours_.close_mark);
  DrawTitle(vm, f, colours_.title, title_, true);
  FillRect(vm, f.Interior(), ' ', colours_.text);
  for (int row = 1; row <= CountOf(rows_); ++row) DrawRow(row, row == highlighted_);
  WriteText(vm, message_col_, message_row_, 0, rows_[IndexOf(highlighted_)].message);
}

int PopupMenu::HotkeyRow(int code) const {
  // std::toupper is defined only for unsigned char values and EOF, so extended key codes leave
  // first.
  if (code >= keys::kExtendedBase) return 0;
  int upper = std::toupper(code);
  for (int row = 1; row <= CountOf(rows_); ++row) {
    const Row& r = rows_[IndexOf(row)];
    if (Selectable(row) && r.hotkey != 0 && std::toupper(r.hotkey) == upper) return row;
  }
  return 0;
}

int PopupMenu::Run() {
  highlighted_ = Selectable(initial_row_) ? initial_row_ : Step(initial_row_, 1);
  Window window(tk_, Frame());
  if (tk_.colour()) tk_.console.SetCursorShape(console::CursorShape::Hidden);
  // With a wait, the key reader could swallow the release that makes the choice.
  DoubleClickWait no_wait(tk_.keys, 0);  // the menu follows press, drag and release itself
  Draw();

  int chosen = -1;
  bool tracking = false;  // the left button went down on a row and is held
  while (chosen < 0) {
    Input in = tk_.keys.Read();
    switch (in.code) {
      case keys::kUp: Highlight(Step(highlighted_, -1)); break;
      case keys::kDown: Highlight(Step(highlighted_, 1)); break;
      case keys::kHome: Highlight(Step(0, 1)); break;
      case keys::kEnd: Highlight(Step(CountOf(rows_) + 1, -1)); break;
      case keys::kEnter: chosen = highlighted_; break;
      case keys::kEsc:
        if (esc_ends_) chosen = 0;
        break;
      case keys::kF1: Beep(tk_.console); break;
      case keys::kLeftClick:
      case keys::kLeftDoubleClick:
        if (int row = RowAt(in.col, in.row); row != 0) {
          Highlight(row);
          tracking = true;
        }
        break;
      case keys::kLeftDrag:
        if (int row = RowAt(in.col, in.row); tracking && row != 0) Highlight(row);
        break;
      case keys::kLeftRelease:
        // The last highlighted row counts, even when the pointer has left the rows.
        if (tracking) chosen = highlighted_;
        tracking = false;
        break;
      default:
        if (int row = HotkeyRow(in.code); row != 0) {
          Highlight(row);
          chosen = row;
        }
        break;
    }
  }
  // Comes before Close(), so the blanks cannot land on the screen the window puts back.
  EraseMessage();
  window.Close();
  return chosen;
}

}  // namespace quelt::toolkit
