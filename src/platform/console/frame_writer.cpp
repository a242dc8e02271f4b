#include "platform/console/frame_writer.h"

#include <string_view>
#include <utility>
#include <vector>

#include "platform/base/positions.h"

namespace quelt::console {

namespace {

// The parameters of a code of the form ESC [ params m, where params are
// digits and semicolons; nothing for any other code.
std::optional<std::string_view> SgrParams(std::string_view code) {
  if (code.size() < 3 || code.substr(0, 2) != "\x1b[" || code.back() != 'm') return std::nullopt;
  std::string_view params = code.substr(2, code.size() - 3);
  for (char ch : params)
    if ((ch < '0' || ch > '9') && ch != ';') return std::nullopt;
  return params;
}

// The codes one after the other, each run of ESC [ ... m codes joined into
// one (ESC [ 1 m ESC [ 3 4 m is ESC [ 1 ; 3 4 m).
std::string Joined(const std::vector<std::string>& codes) {
  std::string out;
  std::string params;
  bool open = false;
  auto close = [&] {
    if (open) out += "\x1b[" + params + "m";
    params.clear();
    open = false;
  };
  for (const std::string& code : codes) {
    std::optional<std::string_view> p = SgrParams(code);
    if (!p) {
      close();
      out += code;
      continue;
    }
    if (open) params += ';';
    params += p->empty() ? std::string_view("0") : *p;
    open = true;
  }
  close();
  return out;
}

}  // namespace

FrameWriter::FrameWriter(FrameCodes codes, std::array<std::string, 256> glyphs, PenOf pen_of)
    : codes_(std::move(codes)), glyphs_(std::move(glyphs)), pen_of_(std::move(pen_of)) {}

bool FrameWriter::Usable(const FrameCodes& codes) {
  return codes.cursor_address && codes.foreground && codes.background && !codes.reset.empty();
}

void FrameWriter::Forget() {
  pen_.reset();
  col_ = row_ = 0;
}

void FrameWriter::ColoursReset(int col, int row) {
  pen_ = kResetPen;
  col_ = col;
  row_ = row;
}

std::string FrameWriter::MoveTo(int col, int row) {
  if (col == col_ && row == row_) return {};
  col_ = col;
  row_ = row;
  return codes_.cursor_address(col, row);
}

std::string FrameWriter::PenChange(const CellPen& to) {
  if (pen_ && *pen_ == to) return {};
  std::vector<std::string> codes;
  CellPen from = pen_.value_or(kResetPen);
  // Bold and blink only go off with everything else.
  if (!pen_ || (from.bold && !to.bold) || (from.blink && !to.blink)) {
    codes.push_back(codes_.reset);
    from = kResetPen;
  }
  if (to.foreground != from.foreground) codes.push_back(codes_.foreground(to.foreground));
  if (to.background != from.background) codes.push_back(codes_.background(to.background));
  if (to.bold && !from.bold) codes.push_back(codes_.bold);
  if (to.blink && !from.blink) codes.push_back(codes_.blink);
  pen_ = to;
  return Joined(codes);
}

// Every changed cell of the row, run by run: a run is the changed cells
// after one another that hold the same character and attribute.
void FrameWriter::Row(const VideoMemory& want, VideoMemory& shown, int row, bool all, std::string& out) {
  const int columns = codes_.columns;
  // Where writing the bottom-right cell would scroll the screen, it is left
  // as the cleared terminal shows it, as the terminal library leaves it.
  const int last = !codes_.last_column_safe && row == want.rows() ? columns - 1 : columns;
  if (last < columns) shown.at(columns, row) = want.at(columns, row);
  auto changed = [&](int c) { return all || want.at(c, row) != shown.at(c, row); };
  for (int c = 1; c <= last; ++c) {
    if (!changed(c)) continue;
    const Cell cell = want.at(c, row);
    if (held_ && cell == *held_) {
      if (all) shown.at(c, row) = Cell{};  // what the cleared terminal shows
      continue;
    }
    int end = c;
    while (end < last && want.at(end + 1, row) == cell && changed(end + 1)) ++end;
    out += CursorMove(want, c, row);
    out += PenChange(pen_of_(cell.attr));
    DrawRun(cell, c, end, row, out);
    for (int i = c; i <= end; ++i) shown.at(i, row) = cell;
    c = end;
  }
}

// To a cell of the row being drawn: the cheapest of the cursor where it is,
// the cells between sent again (when they are in the current colours), a
// move to the right, or an address. The cursor's place is set by what is
// drawn there next.
std::string FrameWriter::CursorMove(const VideoMemory& want, int col, int row) const {
  if (row_ == row && col_ == col) return {};
  std::string move = codes_.cursor_address(col, row);
  if (row_ == row && col_ > 0 && col_ < col) {
    if (codes_.cursor_right) {
      std::string right = codes_.cursor_right(col - col_);
      if (!right.empty() && right.size() < move.size()) move = std::move(right);
    }
    std::optional<std::string> again = CellsAgain(want, col_, col, row);
    if (again && again->size() <= move.size()) move = std::move(*again);
  }
  return move;
}

// The characters of the cells from `from` up to `to` (not included) as they
// are, when every one of them is in the current colours.
std::optional<std::string> FrameWriter::CellsAgain(const VideoMemory& want, int from, int to, int row) const {
  if (!pen_) return std::nullopt;
  std::string again;
  for (int g = from; g < to; ++g) {
    const Cell& cell = want.at(g, row);
    if (pen_of_(cell.attr) != *pen_ || (held_ && cell == *held_)) return std::nullopt;
    again += glyphs_[cell.ch];
  }
  return again;
}

// The run from `first` to `end` of one cell, the cursor on its first cell
// and the pen set: erased, repeated or written out.
void FrameWriter::DrawRun(const Cell& cell, int first, int end, int row, std::string& out) {
  const std::string& glyph = glyphs_[cell.ch];
  const int count = end - first + 1;
  const int last = codes_.columns;
  if (ErasesToLineEnd(glyph, end, count)) {
    out += codes_.erase_to_line_end;
    col_ = first;
    row_ = row;
    return;
  }
  AppendRepeated(glyph, count, end + 1 == last, out);
  // After the last column the cursor waits to wrap: its place is unknown.
  col_ = end < last ? end + 1 : 0;
  row_ = end < last ? row : 0;
}

// Blanks to the row's end are erased in the current background colour,
// where the erase code is shorter than the blanks.
bool FrameWriter::ErasesToLineEnd(const std::string& glyph, int end, int count) const {
  return end == codes_.columns && glyph == " " && !codes_.erase_to_line_end.empty() &&
         SizeOf(count) > codes_.erase_to_line_end.size();
}

// `count` times the glyph: once and repeated where the repeat is shorter,
// else each written. A repeat that stops just before the last column leaves
// some terminals (libvterm) waiting to wrap: the run's last character is
// then written on its own.
void FrameWriter::AppendRepeated(const std::string& glyph, int count, bool ends_before_last_column,
                                 std::string& out) const {
  const int after = ends_before_last_column ? 1 : 0;
  const int times = count - 1 - after;
  const std::string repeat = RepeatCode(glyph, times);
  if (!repeat.empty() && repeat.size() < glyph.size() * SizeOf(times)) {
    out += glyph;
    out += repeat;
    for (int i = 0; i < after; ++i) out += glyph;
  } else {
    for (int i = 0; i < count; ++i) out += glyph;
  }
}

// The code that repeats the glyph just written `times` more times; empty
// where the terminal would not repeat it.
std::string FrameWriter::RepeatCode(const std::string& glyph, int times) const {
  if (times <= 0 || !codes_.repeat) return {};
  const bool ascii = glyph.size() == 1 && static_cast<unsigned char>(glyph[0]) < 0x80;
  if (!(ascii ? codes_.repeat_ascii : codes_.repeat_beyond_ascii)) return {};
  return codes_.repeat(times);
}

std::string FrameWriter::Frame(const VideoMemory& want, VideoMemory& shown, bool all) {
  std::string out;
  for (int r = 1; r <= want.rows(); ++r) Row(want, shown, r, all, out);
  return out;
}

}  // namespace quelt::console
