#pragma once
// The bytes that bring a terminal's screen from what it shows to the video
// memory, for a terminal that takes every character as text (UTF-8, or one
// byte each) and colours by number. It keeps what it knows of the terminal between frames,
// the cursor's cell and the current colours, so that a frame sends only the
// cells that changed, moves the cursor only where it is not already, and
// changes colours only where they change. A run of one character is sent
// once and repeated (REP) where the terminal repeats characters, and a row
// that ends in blanks of one colour is erased to its end where the terminal
// erases in the current background colour.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/console/video_memory.h"

namespace quelt::console {

// The terminal's codes, each as bytes ready to send; an absent function or
// an empty string is a code the terminal lacks.
struct FrameCodes {
  std::function<std::string(int col, int row)> cursor_address;  // from 1
  std::function<std::string(int cells)> cursor_right;
  // What follows a character to repeat it `times` more times, and whether
  // the terminal repeats ASCII characters and those beyond ASCII with it
  // (some repeat ASCII only, some nothing, whatever their terminfo says).
  std::function<std::string(int times)> repeat;
  bool repeat_ascii = false;
  bool repeat_beyond_ascii = false;
  std::function<std::string(int colour)> foreground;
  std::function<std::string(int colour)> background;
  std::string reset;  // every attribute off, default colours
  std::string bold;
  std::string blink;
  std::string erase_to_line_end;  // fills with the current background colour
  // Writing the last column leaves the cursor there (or it does not wrap):
  // the bottom-right cell can be written without scrolling. Elsewhere the
  // video memory's bottom-right cell is never written.
  bool last_column_safe = false;
  int columns = VideoMemory::kColumns;
};

// How a cell is drawn: the bytes of its character and its colours.
struct CellPen {
  int foreground = 7;
  int background = 0;
  bool bold = false;
  bool blink = false;
  friend bool operator==(const CellPen&, const CellPen&) = default;
};

class FrameWriter {
 public:
  using PenOf = std::function<CellPen(std::uint8_t attr)>;
  FrameWriter(FrameCodes codes, std::array<std::string, 256> glyphs, PenOf pen_of);

  // Whether a terminal's codes are enough for this writer.
  static bool Usable(const FrameCodes& codes);

  // The bytes for every cell of `want` that differs from `shown` (all of
  // them with `all`); `shown` becomes `want`.
  std::string Frame(const VideoMemory& want, VideoMemory& shown, bool all);
  // The bytes that put the cursor on a cell, none when it is there.
  std::string MoveTo(int col, int row);
  // The terminal was changed behind the writer's back: cursor and colours
  // unknown.
  void Forget();
  // The terminal's colours were reset to its defaults and its cursor moved
  // (to a known cell, or 0, 0 when unknown).
  void ColoursReset(int col = 0, int row = 0);
  // Whether the terminal has a repeat code, and which runs it is used for:
  // the display turns them on once the terminal has shown that it repeats.
  bool has_repeat_code() const { return static_cast<bool>(codes_.repeat); }
  void SetRepeats(bool ascii, bool beyond_ascii) {
    codes_.repeat_ascii = ascii;
    codes_.repeat_beyond_ascii = beyond_ascii;
  }
  // Whether the colours may be other than the terminal's defaults.
  bool pen_set() const { return !pen_ || *pen_ != kResetPen; }
  // Cells that hold this cell are left for a later frame (one that may
  // repeat them): a frame does not send them, and after a whole frame
  // `shown` has a blank there, as the cleared terminal shows. Nothing:
  // every cell is sent.
  void Hold(std::optional<Cell> cell) { held_ = cell; }

 private:
  static constexpr CellPen kResetPen{-1, -1, false, false};
  std::string PenChange(const CellPen& to);
  void Row(const VideoMemory& want, VideoMemory& shown, int row, bool all, std::string& out);
  std::string CursorMove(const VideoMemory& want, int col, int row) const;
  std::optional<std::string> CellsAgain(const VideoMemory& want, int from, int to, int row) const;
  void DrawRun(const Cell& cell, int first, int end, int row, std::string& out);
  bool ErasesToLineEnd(const std::string& glyph, int end, int count) const;
  void AppendRepeated(const std::string& glyph, int count, bool ends_before_last_column, std::string& out) const;
  std::string RepeatCode(const std::string& glyph, int times) const;

  FrameCodes codes_;
  std::array<std::string, 256> glyphs_;
  PenOf pen_of_;
  std::optional<CellPen> pen_;  // unknown when empty
  int col_ = 0;                 // the cursor's cell; 0 when unknown
  int row_ = 0;
  std::optional<Cell> held_;
};

}  // namespace quelt::console
