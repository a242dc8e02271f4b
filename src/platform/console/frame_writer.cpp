#include "platform/console/frame_writer.h"

#include <algorithm>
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
// one (ESC [ 1 m ESC [ 3 4 m is ESC [ 1 ; 3 4 m); a code on its own is sent
// as it is.
std::string Joined(const std::vector<std::string>& codes) {
  std::string out;
  std::string params;
  std::string_view alone;
  int count = 0;
  auto close = [&] {
    if (count == 1) out += alone;
    if (count > 1) out += "\x1b[" + params + "m";
    params.clear();
    count = 0;
  };
  for (const std::string& code : codes) {
    std::optional<std::string_view> p = SgrParams(code);
    if (!p) {
      close();
      out += code;
      continue;
    }
    if (count++ > 0) params += ';';
    params += p->empty() ? std::string_view("0") : *p;
    alone = code;
  }
  close();
  return out;
}

// The parameters of an ESC [ ... m code, one by one.
std::vector<std::string_view> SgrParamList(std::string_view params) {
  std::vector<std::string_view> list;
  std::size_t from = 0;
  while (true) {
    const std::size_t semicolon = params.find(';', from);
    list.push_back(
        params.substr(from, semicolon == std::string_view::npos ? std::string_view::npos : semicolon - from));
    if (semicolon == std::string_view::npos) return list;
    from = semicolon + 1;
  }
}

// Whether a code ends every attribute, not one alone: the reset itself, or
// an ESC [ ... m code with a 0 among its parameters (an empty one is 0).
bool EndsEverything(std::string_view code, std::string_view reset) {
  if (code == reset) return true;
  const std::optional<std::string_view> params = SgrParams(code);
  if (!params) return false;
  for (std::string_view p : SgrParamList(*params))
    if (p.find_first_not_of('0') == std::string_view::npos) return true;
  return false;
}

// The reset without its part that switches the alternate character set
// off, where it has one: vt100's ESC [ m SI is ESC [ m, which leaves the set
// as it is; ESC [ 0 ; 1 0 m of a terminal whose set goes off with
// ESC [ 1 0 m is ESC [ m, which may or may not switch it off. Nothing
// where the reset has no such part.
struct ResetPart {
  std::string code;
  bool keeps_alternate;  // the set stays as it is
};
std::optional<ResetPart> ResetWithoutAlternateOff(std::string_view reset, std::string_view off) {
  if (off.empty()) return std::nullopt;
  if (reset.size() > off.size() && reset.ends_with(off))
    return ResetPart{std::string(reset.substr(0, reset.size() - off.size())), true};
  const std::optional<std::string_view> reset_params = SgrParams(reset);
  const std::optional<std::string_view> off_params = SgrParams(off);
  if (!reset_params || !off_params || off_params->empty()) return std::nullopt;
  std::vector<std::string_view> rest = SgrParamList(*reset_params);
  for (std::string_view p : SgrParamList(*off_params)) {
    const auto at = std::find(rest.begin(), rest.end(), p);
    if (at == rest.end()) return std::nullopt;
    rest.erase(at);
  }
  if (rest.empty()) return std::nullopt;
  if (rest.size() == 1 && rest[0] == "0") return ResetPart{"\x1b[m", false};  // 0 is the empty parameter
  std::string code = "\x1b[";
  for (std::size_t i = 0; i < rest.size(); ++i) code += (i > 0 ? ";" : "") + std::string(rest[i]);
  return ResetPart{code + "m", false};
}

}  // namespace

FrameWriter::FrameWriter(FrameCodes codes, GlyphTable glyphs, PenOf pen_of)
    : codes_(std::move(codes)), glyphs_(std::move(glyphs)), pen_of_(std::move(pen_of)) {
  for (FrameCodes::Attribute* a : {&codes_.bold, &codes_.blink, &codes_.reverse, &codes_.underline})
    if (EndsEverything(a->off, codes_.reset)) a->off.clear();
  if (!HasAlternateSet()) return;
  if (std::optional<ResetPart> part = ResetWithoutAlternateOff(codes_.reset, codes_.alternate_off)) {
    reset_attributes_ = std::move(part->code);
    reset_attributes_keep_alternate_ = part->keeps_alternate;
    reset_leaves_alternate_ = true;
  } else {
    reset_leaves_alternate_ = codes_.reset.find(codes_.alternate_off) != std::string::npos;
  }
}

bool FrameWriter::Usable(const FrameCodes& codes) {
  return codes.cursor_address && !codes.reset.empty() && (!codes.colours || (codes.foreground && codes.background));
}

void FrameWriter::Forget() {
  pen_.reset();
  alternate_.reset();
  col_ = row_ = 0;
}

void FrameWriter::TerminalReset(int col, int row) {
  pen_ = kResetPen;
  alternate_ = false;
  col_ = col;
  row_ = row;
}

std::string FrameWriter::ToDefaults() {
  std::string out;
  const bool alternate_may_be_on = HasAlternateSet() && alternate_ != false;
  if (!pen_ || *pen_ != kResetPen || alternate_may_be_on) {
    out = codes_.reset;
    if (alternate_may_be_on && !reset_leaves_alternate_) out += codes_.alternate_off;
  }
  pen_ = kResetPen;
  alternate_ = false;
  return out;
}

std::string FrameWriter::MoveTo(int col, int row) {
  if (col == col_ && row == row_) return {};
  col_ = col;
  row_ = row;
  return Address(col, row);
}

// The shorter of the cursor's address and, for the top-left cell, home.
std::string FrameWriter::Address(int col, int row) const {
  std::string address = codes_.cursor_address(col, row);
  if (col == 1 && row == 1 && !codes_.cursor_home.empty() && codes_.cursor_home.size() < address.size())
    return codes_.cursor_home;
  return address;
}

// A hidden cell is a blank in its pen.
FrameWriter::Look FrameWriter::LookOf(const Cell& cell) const {
  Look look{pen_of_(cell.attr), &glyphs_[cell.ch]};
  if (look.pen.hidden) {
    look.glyph = &glyphs_[' '];
    look.pen.hidden = false;
  }
  return look;
}

// Whether a cell shows other than the one the terminal has: another
// character or attribute may look the same (on a monochrome terminal many
// colours do), and is then left as it is.
bool FrameWriter::LooksChanged(const Cell& want, const Cell& shown) const {
  if (want == shown) return false;
  const Look a = LookOf(want);
  const Look b = LookOf(shown);
  return a.pen != b.pen || *a.glyph != *b.glyph;
}

// The codes to a pen and the alternate character set on or off, in one
// code where they can be joined.
std::string FrameWriter::Switch(const CellPen& to, bool alternate) {
  std::vector<std::string> codes;
  if (!pen_ || *pen_ != to) PenCodes(to, codes);
  if (HasAlternateSet() && alternate_ != alternate) {
    codes.push_back(alternate ? codes_.alternate_on : codes_.alternate_off);
    alternate_ = alternate;
  }
  return Joined(codes);
}

void FrameWriter::PenCodes(const CellPen& to, std::vector<std::string>& codes) {
  CellPen from = pen_.value_or(kResetPen);
  // An attribute without a code of its own to end it, and a colour back to
  // the terminal's own, go off with everything else.
  auto ends_with_reset = [](bool was, bool is, const FrameCodes::Attribute& a) { return was && !is && a.off.empty(); };
  auto back_to_default = [](int was, int is) { return is != was && is == CellPen::kDefaultColour; };
  if (!pen_ || back_to_default(from.foreground, to.foreground) || back_to_default(from.background, to.background) ||
      ends_with_reset(from.bold, to.bold, codes_.bold) || ends_with_reset(from.blink, to.blink, codes_.blink) ||
      ends_with_reset(from.reverse, to.reverse, codes_.reverse) ||
      ends_with_reset(from.underline, to.underline, codes_.underline)) {
    ResetCode(codes);
    from = kResetPen;
  }
  if (codes_.colours && to.foreground != from.foreground) codes.push_back(codes_.foreground(to.foreground));
  if (codes_.colours && to.background != from.background) codes.push_back(codes_.background(to.background));
  auto change = [&codes](bool was, bool is, const FrameCodes::Attribute& a) {
    if (is != was) codes.push_back(is ? a.on : a.off);
  };
  change(from.bold, to.bold, codes_.bold);
  change(from.blink, to.blink, codes_.blink);
  change(from.reverse, to.reverse, codes_.reverse);
  change(from.underline, to.underline, codes_.underline);
  pen_ = to;
}

// The reset, without its part that switches the alternate character set
// off where the rest leaves the set as it is (the switch that follows puts
// it as the glyph needs) or where the set is off. A reset that does not
// switch the set off leaves it unknown.
void FrameWriter::ResetCode(std::vector<std::string>& codes) {
  if (!reset_attributes_.empty() && (reset_attributes_keep_alternate_ || alternate_ == false)) {
    codes.push_back(reset_attributes_);
    return;
  }
  codes.push_back(codes_.reset);
  if (reset_leaves_alternate_)
    alternate_ = false;
  else
    alternate_.reset();
}

// Every changed cell of the row, run by run: a run is the changed cells
// after one another that hold the same character and attribute.
void FrameWriter::Row(const VideoMemory& want, VideoMemory& shown, int row, bool all, std::string& out) {
  const int columns = codes_.columns;
  // Where writing the bottom-right cell would scroll the screen, it is left
  // as the cleared terminal shows it, as the terminal library leaves it.
  const int last = !codes_.last_column_safe && row == want.rows() ? columns - 1 : columns;
  if (last < columns) shown.at(columns, row) = want.at(columns, row);
  auto changed = [&](int c) { return all || LooksChanged(want.at(c, row), shown.at(c, row)); };
  for (int c = 1; c <= last; ++c) {
    const Cell cell = want.at(c, row);
    if (!changed(c)) {
      shown.at(c, row) = cell;  // it looks as the terminal shows it
      continue;
    }
    if (held_ && cell == *held_) {
      if (all) shown.at(c, row) = Cell{};  // what the cleared terminal shows
      continue;
    }
    int end = c;
    while (end < last && want.at(end + 1, row) == cell && changed(end + 1)) ++end;
    const Look look = LookOf(cell);
    out += CursorMove(want, c, row);
    out += Switch(look.pen, look.glyph->alternate);
    DrawRun(*look.glyph, c, end, row, out);
    for (int i = c; i <= end; ++i) shown.at(i, row) = cell;
    c = end;
  }
}

// To a cell of the row being drawn: the cheapest of the cursor where it is,
// the cells between sent again (when they are in the current pen and
// character set), a move to the right, or an address. The cursor's place is
// set by what is drawn there next.
std::string FrameWriter::CursorMove(const VideoMemory& want, int col, int row) const {
  if (row_ == row && col_ == col) return {};
  std::string move = Address(col, row);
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
// are, when every one of them is in the current pen and character set.
std::optional<std::string> FrameWriter::CellsAgain(const VideoMemory& want, int from, int to, int row) const {
  if (!pen_) return std::nullopt;
  std::string again;
  for (int g = from; g < to; ++g) {
    const Cell& cell = want.at(g, row);
    if (held_ && cell == *held_) return std::nullopt;
    const Look look = LookOf(cell);
    if (look.pen != *pen_ || (HasAlternateSet() && alternate_ != look.glyph->alternate)) return std::nullopt;
    again += look.glyph->bytes;
  }
  return again;
}

// The run from `first` to `end` of one glyph, the cursor on its first cell
// and the pen set: erased, repeated or written out.
void FrameWriter::DrawRun(const GlyphBytes& glyph, int first, int end, int row, std::string& out) {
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
// where the erase code is shorter than the blanks; not in reverse or
// underlined, where erased cells would not look as those blanks.
bool FrameWriter::ErasesToLineEnd(const GlyphBytes& glyph, int end, int count) const {
  return end == codes_.columns && glyph.bytes == " " && !glyph.alternate && !codes_.erase_to_line_end.empty() && pen_ &&
         !pen_->reverse && !pen_->underline && SizeOf(count) > codes_.erase_to_line_end.size();
}

// `count` times the glyph: once and repeated where the repeat is shorter,
// else each written. A repeat that stops just before the last column leaves
// some terminals (libvterm) waiting to wrap: the run's last character is
// then written on its own.
void FrameWriter::AppendRepeated(const GlyphBytes& glyph, int count, bool ends_before_last_column,
                                 std::string& out) const {
  const int after = ends_before_last_column ? 1 : 0;
  const int times = count - 1 - after;
  const std::string repeat = RepeatCode(glyph, times);
  if (!repeat.empty() && repeat.size() < glyph.bytes.size() * SizeOf(times)) {
    out += glyph.bytes;
    out += repeat;
    for (int i = 0; i < after; ++i) out += glyph.bytes;
  } else {
    for (int i = 0; i < count; ++i) out += glyph.bytes;
  }
}

// The code that repeats the glyph just written `times` more times; empty
// where the terminal would not repeat it. The terminal was asked about
// ASCII and UTF-8 characters, never about letters of its alternate set.
std::string FrameWriter::RepeatCode(const GlyphBytes& glyph, int times) const {
  if (times <= 0 || !codes_.repeat || glyph.alternate) return {};
  const bool ascii = glyph.bytes.size() == 1 && static_cast<unsigned char>(glyph.bytes[0]) < 0x80;
  if (!(ascii ? codes_.repeat_ascii : codes_.repeat_beyond_ascii)) return {};
  return codes_.repeat(times);
}

// The terminal library and the code that hands the terminal back reset it
// with the reset alone: where that leaves the alternate set as it is, no
// frame ends with the set on.
std::string FrameWriter::Frame(const VideoMemory& want, VideoMemory& shown, bool all) {
  std::string out;
  for (int r = 1; r <= want.rows(); ++r) Row(want, shown, r, all, out);
  if (!out.empty() && HasAlternateSet() && !reset_leaves_alternate_ && alternate_ != false) {
    out += codes_.alternate_off;
    alternate_ = false;
  }
  return out;
}

}  // namespace quelt::console
