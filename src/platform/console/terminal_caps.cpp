#include "platform/console/terminal_caps.h"

#include <array>

#include "platform/console/charset_choice.h"

namespace quelt::console {

TerminalCaps DecideCaps(std::string_view term, int colors, int pairs, bool has_mouse_key, bool has_cursor_style,
                        bool has_repeat) {
  TerminalCaps caps;
  caps.linux_console = term == "linux" || term.starts_with("linux-");
  caps.shows_control_glyphs = IsPcAnsiTerminal(term);
  caps.rep_usable = has_repeat && !caps.shows_control_glyphs;
  if (colors >= 16 && pairs > PairsNeeded(16))
    caps.colours = 16;
  else if (colors >= 8 && pairs >= PairsNeeded(8))
    caps.colours = 8;
  // The Linux console reports its mouse through gpm, not as xterm reports.
  caps.mouse = has_mouse_key && !caps.linux_console;
  if (caps.linux_console)
    caps.cursor_codes = TerminalCaps::CursorCodes::LinuxSize;
  else if (has_cursor_style || term.starts_with("xterm") || term.starts_with("tmux") || term.starts_with("screen"))
    caps.cursor_codes = TerminalCaps::CursorCodes::Decscusr;
  return caps;
}

std::string SizeText(int columns, int rows) {
  return std::to_string(columns) + " columns by " + std::to_string(rows) + " rows";
}

std::string WhyTerminalCannotBeDriven(bool has_cursor_addressing, int columns, int rows, int min_columns,
                                      int min_rows) {
  const std::string needed = "at least " + SizeText(min_columns, min_rows);
  if (!has_cursor_addressing) return "it has no cursor addressing, so the screen cannot be drawn";
  if (columns < 1 || rows < 1) return "it does not tell its size, and QUELT needs " + needed;
  if (columns < min_columns || rows < min_rows)
    return "it has " + SizeText(columns, rows) + ", and QUELT needs " + needed;
  return {};
}

short CursesColour(int dos_colour) {
  // DOS orders the low three bits blue, green, red; curses red, green, blue.
  static constexpr std::array<short, 8> kBase = {0, 4, 2, 6, 1, 5, 3, 7};
  return static_cast<short>(kBase[dos_colour & 7] + (dos_colour & 8));
}

short PairOf(int fg, int bg, int colours) {
  if (colours >= 16) return static_cast<short>(1 + bg * 16 + fg);
  // Eight colours fill pairs 0-63. Pair 0 is the terminal's default colours,
  // which curses takes as light grey on black, so that combination uses it
  // and black on black takes its place.
  const int index = bg * 8 + (fg & 7);
  if (index == 7) return 0;
  if (index == 0) return 7;
  return static_cast<short>(index);
}

int PairsNeeded(int colours) { return colours >= 16 ? 128 : 64; }

CellLook LookOf(std::uint8_t attr, const TerminalCaps& caps) {
  CellLook look;
  const int fg = attr & 15;
  const int bg = (attr >> 4) & 7;
  look.blink = (attr & 0x80) != 0;
  if (caps.colours >= 16) {
    look.pair = PairOf(fg, bg, 16);
    look.foreground = CursesColour(fg);
    look.background = CursesColour(bg);
  } else if (caps.colours >= 8) {
    look.pair = PairOf(fg, bg, 8);
    look.foreground = CursesColour(fg & 7);
    look.background = CursesColour(bg);
    look.bold = (fg & 8) != 0;
  } else {
    // A monochrome display, as a monochrome adapter shows colour attributes:
    // a light grey background is reverse video (so a highlight bar such as
    // bright white on light grey stands out), any other background reads as
    // plain text; intensity is bold, blue on black is underlined, black on
    // black hidden.
    look.bold = (fg & 8) != 0;
    if (bg == 7)
      look.reverse = true;
    else if (bg == 0 && (fg & 7) == 0)
      look.invisible = true;
    else if (bg == 0 && (fg & 7) == 1)
      look.underline = true;
  }
  return look;
}

std::string CursorShapeCode(TerminalCaps::CursorCodes codes, CursorShape shape) {
  if (shape == CursorShape::Hidden) return {};
  const bool half = shape == CursorShape::HalfBlock;
  switch (codes) {
    // A blinking underline, and a blinking block for the half block the
    // terminal lacks: the nearest to a PC's cursor.
    case TerminalCaps::CursorCodes::Decscusr: return half ? "\x1b[1 q" : "\x1b[3 q";
    // Cursor sizes of the Linux console: 2 underline, 4 lower half.
    case TerminalCaps::CursorCodes::LinuxSize: return half ? "\x1b[?4c" : "\x1b[?2c";
    case TerminalCaps::CursorCodes::None: break;
  }
  return {};
}

std::string CursorShapeResetCode(TerminalCaps::CursorCodes codes) {
  switch (codes) {
    case TerminalCaps::CursorCodes::Decscusr: return "\x1b[0 q";
    case TerminalCaps::CursorCodes::LinuxSize: return "\x1b[?0c";
    case TerminalCaps::CursorCodes::None: break;
  }
  return {};
}

std::string LinuxToneCode(const Tone& tone) {
  return "\x1b[10;" + std::to_string(tone.hz) + "]\x1b[11;" + std::to_string(tone.ms) + "]\a";
}

}  // namespace quelt::console
