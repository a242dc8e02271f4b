#pragma once
// Which part of a text a viewer shows, and how its keys and scroll-bar clicks
// change that. No drawing here: the viewer draws whatever this holds.
namespace quelt::toolkit {

class TextViewerState {
 public:
  // A text of `line_count` lines, each `line_width` columns wide, seen
  // through `rows` rows of `columns` columns.
  TextViewerState(int line_count, int line_width, int rows, int columns);

  // The first line and the first column shown, both from 1.
  int top() const { return top_; }
  int left() const { return left_; }
  int line_count() const { return line_count_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // The left column that shows the lines' last columns at the right edge.
  int last_left() const;

  // Off, Left, Right, Home and End leave the first column at 1.
  void SetHorizontalScrolling(bool on);
  // A new view size (a zoomed or resized window); the first line stays.
  void SetView(int rows, int columns);

  // Each returns whether the view changed, so the caller redraws only then.
  bool LineUp();
  bool LineDown();  // until the last line is alone on the top row
  bool PageUp();
  bool PageDown();  // only while the last line is not yet in view
  bool ToFirstLine();
  bool ToLastPage();  // the last `rows` lines fill the view
  // A click on cell k (from 1) of a vertical track of `track` cells.
  bool ToTrackCell(int k, int track);
  bool ColumnLeft();
  bool ColumnRight();
  bool ToFirstColumn();
  bool ToLastColumn();
  bool ToColumnTrackCell(int k, int track);

  enum class KeyResult { Ignored, Unchanged, Scrolled };
  // The scrolling keys (Up, Down, PgUp, PgDn, Ctrl+PgUp, Ctrl+PgDn, and
  // Left, Right, Home, End); every other key is Ignored for the caller.
  KeyResult OnKey(int code);

  bool last_line_in_view() const { return top_ + rows_ - 1 >= line_count_; }

 private:
  bool SetTop(int top);
  bool SetLeft(int left);

  int line_count_;
  int line_width_;
  int rows_;
  int columns_;
  bool horizontal_scrolling_ = false;
  int top_ = 1;
  int left_ = 1;
};

// Cell k (1 to track) of a track over positions 1 to n: the first cell is
// position 1, the last is n, the others (n * k) div track.
int PositionOfTrackCell(int k, int track, int n);

}  // namespace quelt::toolkit
