#pragma once
// What a terminal can do, decided once at start from its type and terminfo
// entry, so that no other code asks which terminal it runs on.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/console/console.h"
#include "platform/console/terminal_charset.h"

namespace quelt::console {

struct TerminalCaps {
  enum class CursorCodes { None, Decscusr, LinuxSize };
  int colours = 0;             // 16, 8 (bright foreground as bold) or 0: monochrome
  bool linux_console = false;  // tones at their pitch and length
  bool mouse = false;          // xterm mouse reports
  CursorCodes cursor_codes = CursorCodes::None;
  // A PC or BBS terminal type (ANSI.SYS and its kin) shows control bytes as
  // CP437 graphics: no control byte may stand for a character or lead a
  // code of ours.
  bool shows_control_glyphs = false;
  // Whether repeating a character with REP (terminfo rep) shows the same as
  // sending it again. Not on the PC and BBS types: their entries have rep,
  // but the clients and translators (luit) they run behind often lack it.
  bool rep_usable = false;
  TerminalCharset charset{};  // what the terminal shows and sends
};

// From the terminal's type name and its terminfo colours, colour pairs, and
// whether it has a mouse key (kmous), a cursor style code (Ss) and a repeat
// code (rep).
TerminalCaps DecideCaps(std::string_view term, int colors, int pairs, bool has_mouse_key, bool has_cursor_style,
                        bool has_repeat = false);

// A terminal size as the messages name it: "80 columns by 25 rows".
std::string SizeText(int columns, int rows);

// Why the program cannot be driven on a terminal, as a clause naming what
// the terminal lacks; empty when it can. Columns or rows below 1 mean the
// size is unknown. The program needs cursor addressing and at least
// min_columns by min_rows at start.
std::string WhyTerminalCannotBeDriven(bool has_cursor_addressing, int columns, int rows, int min_columns, int min_rows);

// How one cell looks on the terminal: curses colour numbers and attributes.
// On a colour terminal, the pair and the colours it holds.
struct CellLook {
  short pair = 0;
  short foreground = 0;
  short background = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool invisible = false;
};
CellLook LookOf(std::uint8_t attr, const TerminalCaps& caps);
// The curses colour of a DOS colour 0-15 (DOS 1 is blue, curses 1 is red).
short CursesColour(int dos_colour);
// The colour pair LookOf uses for a foreground and background, and how many
// pairs the terminal needs for all of them.
short PairOf(int fg, int bg, int colours);
int PairsNeeded(int colours);

// Codes the terminal understands for a cursor shape; empty where it has none.
std::string CursorShapeCode(TerminalCaps::CursorCodes codes, CursorShape shape);
// Gives the cursor the terminal's own default shape back.
std::string CursorShapeResetCode(TerminalCaps::CursorCodes codes);

// The Linux console's bell at a pitch and length, and back to its defaults.
std::string LinuxToneCode(const Tone& tone);
inline constexpr std::string_view kLinuxToneReset = "\x1b[10]\x1b[11]";

inline constexpr std::string_view kMouseOn = "\x1b[?1002h\x1b[?1006h";
inline constexpr std::string_view kMouseOff = "\x1b[?1006l\x1b[?1002l";

}  // namespace quelt::console
