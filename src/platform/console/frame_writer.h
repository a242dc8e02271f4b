#pragma once
// The bytes that bring a terminal's screen from what it shows to the video
// memory, for a terminal that takes every character as text (UTF-8, or one
// byte each) and colours by number, or has no colours but attributes. It
// keeps what it knows of the terminal between frames, the cursor's cell, the
// current pen and whether the alternate character set is on, so that a
// frame sends only the cells that look other than the terminal shows them,
// moves the cursor only where it is not already, and changes the pen only
// where it changes. A run of one character is sent once and repeated (REP)
// where the terminal repeats characters, and a row that ends in blanks of
// one colour is erased to its end where the terminal erases in the current
// background colour. On a terminal without colours the pens are its
// attributes alone (reverse, underline, bold, blink), and the alternate
// character set, where the glyphs use it, is switched once for a run of
// line drawing rather than around every glyph.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/console/terminal_charset.h"
#include "platform/console/video_memory.h"

namespace quelt::console {

// The terminal's codes, each as bytes ready to send; an absent function or
// an empty string is a code the terminal lacks.
struct FrameCodes {
  std::function<std::string(int col, int row)> cursor_address;  // from 1
  std::function<std::string(int cells)> cursor_right;
  std::string cursor_home;  // to the top-left cell
  // What follows a character to repeat it `times` more times, and whether
  // the terminal repeats ASCII characters and those beyond ASCII with it
  // (some repeat ASCII only, some nothing, whatever their terminfo says).
  std::function<std::string(int times)> repeat;
  bool repeat_ascii = false;
  bool repeat_beyond_ascii = false;
  // The pens carry colours: there are codes for them. Without, every pen
  // is in the terminal's own colours.
  bool colours = true;
  std::function<std::string(int colour)> foreground;
  std::function<std::string(int colour)> background;
  std::string reset;  // every attribute off, default colours
  // An attribute's code, and the one that ends it alone; where the latter
  // is missing or ends more than it (a reset), the attribute goes off with
  // the reset.
  struct Attribute {
    std::string on;
    std::string off;
  };
  Attribute bold;
  Attribute blink;
  Attribute reverse;
  Attribute underline;
  // The codes that switch the alternate character set on and off, for the
  // glyphs that are its letters.
  std::string alternate_on;
  std::string alternate_off;
  std::string erase_to_line_end;  // fills with the current background colour
  // Writing the last column leaves the cursor there (or it does not wrap):
  // the bottom-right cell can be written without scrolling. Elsewhere the
  // video memory's bottom-right cell is never written.
  bool last_column_safe = false;
  int columns = VideoMemory::kColumns;
};

// How a cell is drawn: its colours and attributes, and whether it is hidden
// (drawn as a blank in them).
struct CellPen {
  static constexpr int kDefaultColour = -1;  // the terminal's own
  int foreground = 7;
  int background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool hidden = false;
  friend bool operator==(const CellPen&, const CellPen&) = default;
};

class FrameWriter {
 public:
  using PenOf = std::function<CellPen(std::uint8_t attr)>;
  FrameWriter(FrameCodes codes, GlyphTable glyphs, PenOf pen_of);

  // Whether a terminal's codes are enough for this writer.
  static bool Usable(const FrameCodes& codes);

  // The bytes for every cell of `want` that looks other than in `shown`
  // (all of them with `all`); `shown` becomes `want`.
  std::string Frame(const VideoMemory& want, VideoMemory& shown, bool all);
  // The bytes that put the cursor on a cell, none when it is there.
  std::string MoveTo(int col, int row);
  // The terminal was changed behind the writer's back: cursor, pen and
  // alternate character set unknown.
  void Forget();
  // The terminal was reset to its default colours and attributes, the
  // alternate character set off, and its cursor moved (to a known cell, or
  // 0, 0 when unknown).
  void TerminalReset(int col = 0, int row = 0);
  // The bytes that bring the terminal to its default colours and
  // attributes with the alternate character set off, as the terminal
  // library believes it to be between its updates; none when it is so.
  std::string ToDefaults();
  // Whether the terminal has a repeat code, and which runs it is used for:
  // the display turns them on once the terminal has shown that it repeats.
  bool has_repeat_code() const { return static_cast<bool>(codes_.repeat); }
  void SetRepeats(bool ascii, bool beyond_ascii) {
    codes_.repeat_ascii = ascii;
    codes_.repeat_beyond_ascii = beyond_ascii;
  }
  // Cells that hold this cell are left for a later frame (one that may
  // repeat them): a frame does not send them, and after a whole frame
  // `shown` has a blank there, as the cleared terminal shows. Nothing:
  // every cell is sent.
  void Hold(std::optional<Cell> cell) { held_ = cell; }

 private:
  static constexpr CellPen kResetPen{CellPen::kDefaultColour, CellPen::kDefaultColour};
  // A cell's pen as the terminal draws it, and the glyph it shows.
  struct Look {
    CellPen pen;
    const GlyphBytes* glyph;
  };
  Look LookOf(const Cell& cell) const;
  bool LooksChanged(const Cell& want, const Cell& shown) const;
  bool HasAlternateSet() const { return !codes_.alternate_on.empty() && !codes_.alternate_off.empty(); }
  std::string Switch(const CellPen& to, bool alternate);
  void PenCodes(const CellPen& to, std::vector<std::string>& codes);
  void ResetCode(std::vector<std::string>& codes);
  void Row(const VideoMemory& want, VideoMemory& shown, int row, bool all, std::string& out);
  std::string Address(int col, int row) const;
  std::string CursorMove(const VideoMemory& want, int col, int row) const;
  std::optional<std::string> CellsAgain(const VideoMemory& want, int from, int to, int row) const;
  void DrawRun(const GlyphBytes& glyph, int first, int end, int row, std::string& out);
  bool ErasesToLineEnd(const GlyphBytes& glyph, int end, int count) const;
  void AppendRepeated(const GlyphBytes& glyph, int count, bool ends_before_last_column, std::string& out) const;
  std::string RepeatCode(const GlyphBytes& glyph, int times) const;

  FrameCodes codes_;
  GlyphTable glyphs_;
  PenOf pen_of_;
  // The reset without its part that switches the alternate character set
  // off, and whether it leaves the set as it is (else it is used only while
  // the set is off); empty when the reset has no such part.
  std::string reset_attributes_;
  bool reset_attributes_keep_alternate_ = false;
  bool reset_leaves_alternate_ = false;  // the reset switches the set off
  std::optional<CellPen> pen_;           // unknown when empty
  std::optional<bool> alternate_;        // whether the set is on; unknown when empty
  int col_ = 0;                          // the cursor's cell; 0 when unknown
  int row_ = 0;
  std::optional<Cell> held_;
};

}  // namespace quelt::console
