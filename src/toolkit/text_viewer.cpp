/*
 * Shows lines of text in a window and lets keys and mouse scroll, move, resize or zoom it until it
 * is closed. Run owns the window and the loop; OnKey and OnClick pass scrolling to state_, which
 * reports whether the view changed, and only then are the text and bars redrawn. Moves and zooms
 * go through the mover, whose callback brings frame_ and state_ in line with the window before
 * drawing everything.
 */
#include "toolkit/text_viewer.h"

#include <algorithm>

#include "platform/console/key_codes.h"
#include "toolkit/scroll_bar.h"
#include "toolkit/window.h"
#include "toolkit/window_mover.h"
#include "platform/base/positions.h"

namespace quelt::toolkit {

namespace {

// A window that can still hold its close mark, a title cell and both arrows.
constexpr int kMinWidth = 12;
constexpr int kMinHeight = 5;

}  // namespace

// Members are set in the order of their declaration, which matters here: `window` and `lines` are
// moved from first, so the frames are read from settings_ and the line count from lines_, and
// state_ needs frame_ already set.
TextViewer::TextViewer(Toolkit& tk, std::vector<std::string_view> lines, int line_width, TextViewerWindow window)
    : tk_(tk),
      lines_(std::move(lines)),
      line_width_(line_width),
      settings_(std::move(window)),
      frame_(settings_.frame),
      normal_frame_(settings_.frame),
      state_(CountOf(lines_), line_width, frame_.Interior().height(), frame_.Interior().width()) {
  state_.SetHorizontalScrolling(settings_.horizontal_scrolling);
}

// frame_ and the view size in state_ must change together, since drawing takes its rows from one
// and its scroll position from the other.
void TextViewer::FitViewTo(const Rect& frame) {
  frame_ = frame;
  state_.SetView(frame.Interior().height(), frame.Interior().width());
}

void TextViewer::DrawText() {
  Rect in = frame_.Interior();
  auto& vm = tk_.video();
  for (int i = 0; i < in.height(); ++i) {
    // Each row starts as blanks over the full inside width, so short or absent lines wipe out what
    // was shown before. top and left count from 1 and pass through IndexOf before they index
    // anything.
    std::string row(SizeOf(in.width()), ' ');
    std::size_t line = IndexOf(state_.top() + i);
    if (line < lines_.size()) {
      std::string_view text = lines_[line].substr(0, SizeOf(line_width_));
      auto from = IndexOf(state_.left());
      // substr throws when its start lies beyond the end, so a line scrolled wholly out to the
      // left is left blank.
      if (from < text.size()) {
        text = text.substr(from, row.size());
        std::copy(text.begin(), text.end(), row.begin());
      }
    }
    WriteText(vm, in.c1, in.r1 + i, settings_.colours.body, row);
  }
}

void TextViewer::DrawScrollBars() {
  auto& vm = tk_.video();
  const Rect& f = frame_;
  if (settings_.vertical_scroll_bar)
    DrawVerticalScrollBar(vm, f.c2, f.r1 + 1, f.r2 - 1, state_.top(), state_.line_count(),
                          settings_.colours.scroll_bar);
  if (settings_.horizontal_scroll_bar)
    DrawHorizontalScrollBar(vm, f.r2, f.c1 + 1, f.c2 - 1, state_.left(), state_.last_left(),
                            settings_.colours.scroll_bar);
}

void TextViewer::DrawContents() {
  DrawText();
  DrawScrollBars();
}

void TextViewer::Draw() {
  auto& vm = tk_.video();
  const TextViewerColours& c = settings_.colours;
  // The close mark, title and scroll bars stand on the frame's edges, so the frame must be drawn
  // before them.
  DropShadow(vm, frame_);
  DrawFrame(vm, frame_, settings_.box_style, c.frame);
  DrawCloseMark(vm, frame_, c.frame, c.close_mark);
  DrawTitle(vm, frame_, c.title, settings_.title, true);
  DrawContents();
}

void TextViewer::ToggleZoom(WindowMover& mover) {
  Rect whole{1, 1, tk_.video().columns(), tk_.video().rows()};
  // The target is copied and the present frame remembered before Place, because the mover's
  // callback overwrites frame_. zoomed_ flips only if the window was placed.
  Rect to = zoomed_ ? normal_frame_ : whole;
  if (!zoomed_) normal_frame_ = frame_;
  if (mover.Place(to)) zoomed_ = !zoomed_;
}

TextViewer::Outcome TextViewer::OnKey(WindowMover& mover, int code) {
  switch (code) {
    case keys::kEsc:
    case keys::kF10: return Outcome::Closed;
    case keys::kCtrlF5:
      if (settings_.moving) mover.MoveWithKeys();
      break;
    case keys::kF5:
      if (settings_.zooming) ToggleZoom(mover);
      break;
    case keys::kAltF5:
      if (settings_.resizing && !zoomed_) mover.ResizeWithKeys(kMinWidth, kMinHeight);
      break;
    default:
      // Keys that leave the view as it was, or mean nothing to state_, cause no redraw.
      if (state_.OnKey(code) == TextViewerState::KeyResult::Scrolled) DrawContents();
      break;
  }
  return Outcome::Open;
}

TextViewer::Outcome TextViewer::OnClick(WindowMover& mover, const Input& in) {
  const Rect& f = frame_;
  // Tested before the drag, as the close mark stands on the top edge too.
  if (in.row == f.r1 && in.col == CloseMarkColumn(f)) return Outcome::Closed;
  if (settings_.moving && !zoomed_ && OnDragEdge(f, in.col, in.row)) {
    mover.Drag(in);
    return Outcome::Open;
  }
  bool changed = false;
  if (settings_.vertical_scroll_bar && in.col == f.c2 && in.row > f.r1 && in.row < f.r2) {
    // Two corners and two arrows leave height - 4 track cells. For a frame on rows 1 to 25 the
    // arrows are on rows 2 and 24, and rows 3 to 23 are cells 1 to 21.
    int track = f.height() - 4;
    if (in.row == f.r1 + 1)
      changed = state_.LineUp();
    else if (in.row == f.r2 - 1)
      changed = state_.LineDown();
    else
      changed = state_.ToTrackCell(in.row - (f.r1 + 1), track);
  } else if (settings_.horizontal_scroll_bar && in.row == f.r2 && in.col > f.c1 && in.col < f.c2) {
    int track = f.width() - 4;
    if (in.col == f.c1 + 1)
      changed = state_.ColumnLeft();
    else if (in.col == f.c2 - 1)
      changed = state_.ColumnRight();
    else
      changed = state_.ToColumnTrackCell(in.col - (f.c1 + 1), track);
  }
  if (changed) DrawContents();
  return Outcome::Open;
}

void TextViewer::Run() {
  // Each run starts from the configured frame, unzoomed, but the first line shown carries over
  // from an earlier run.
  FitViewTo(settings_.frame);
  zoomed_ = false;
  // The window must exist before the cursor is hidden and the viewer drawn: its constructor
  // records the cursor and the screen that Close puts back.
  Window window(tk_, frame_);
  if (tk_.colour()) tk_.console.SetCursorShape(console::CursorShape::Hidden);
  // Presses come at once, so that a press on the top edge can start a drag.
  DoubleClickWait wait(tk_.keys, 0);
  Draw();
  // After every step of a move the view follows the window's new frame.
  WindowMover mover(window, [&] {
    FitViewTo(window.frame());
    Draw();
  });
  for (;;) {
    Input in = tk_.keys.Read();
    Outcome o = Outcome::Open;
    if (in.code == keys::kLeftClick || in.code == keys::kLeftDoubleClick)
      o = OnClick(mover, in);
    else if (!in.is_mouse())
      o = OnKey(mover, in.code);
    if (o == Outcome::Closed) break;
  }
  window.Close();
}

}  // namespace quelt::toolkit
