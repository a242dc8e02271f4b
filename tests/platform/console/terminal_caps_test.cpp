/*
 * Checks the decisions made from a terminal's type name and capability numbers, and the codes and
 * messages that follow from them. Plain values go in, so no terminal has to be opened. DecideCaps
 * settles the colour depth, mouse, cursor codes and repeat use; the colour tests then follow a DOS
 * attribute through CursesColour, PairOf and LookOf at a given depth. The last tests compare exact
 * escape sequences and the reasons for refusing a terminal.
 */
#include "platform/console/terminal_caps.h"

#include <gtest/gtest.h>

#include <set>

namespace quelt::console {
namespace {

using Codes = TerminalCaps::CursorCodes;

struct CapsCase {
  const char* term;
  // The numbers as the terminal's entry gives them; -1 stands for an absent one and leads to a
  // depth of 0, monochrome.
  int colors, pairs;
  bool kmous, ss;
  int colours;
  bool linux_console, mouse;
  Codes cursor;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const CapsCase& c, std::ostream* os) { *os << c.term; }
};

class DecideCapsTest : public ::testing::TestWithParam<CapsCase> {};

TEST_P(DecideCapsTest, FlagsFollowTheEntry) {
  const CapsCase& c = GetParam();
  const TerminalCaps caps = DecideCaps(c.term, c.colors, c.pairs, c.kmous, c.ss);
  EXPECT_EQ(caps.colours, c.colours) << c.term;
  EXPECT_EQ(caps.linux_console, c.linux_console) << c.term;
  EXPECT_EQ(caps.mouse, c.mouse) << c.term;
  EXPECT_EQ(caps.cursor_codes, c.cursor) << c.term;
}

// Sixteen colours need enough pairs as well: 16 foregrounds on 8 backgrounds make 128
// combinations, so xterm-16color with 64 pairs falls back to 8. The linux row has kmous set and
// still expects no mouse, and the screen row gets Decscusr without ss, so the type name counts
// beside the flags.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecideCapsTest,
    ::testing::Values(CapsCase{"xterm-256color", 256, 65536, true, true, 16, false, true, Codes::Decscusr},
                      CapsCase{"screen-256color", 256, 65536, true, false, 16, false, true, Codes::Decscusr},
                      CapsCase{"linux", 8, 64, true, false, 8, true, false, Codes::LinuxSize},
                      CapsCase{"xterm-16color", 16, 64, true, false, 8, false, true, Codes::Decscusr},
                      CapsCase{"xterm-mono", -1, -1, true, false, 0, false, true, Codes::Decscusr},
                      CapsCase{"vt100", -1, -1, false, false, 0, false, false, Codes::None}));

// The PC and BBS types show control bytes as graphics and get no REP even
// where their entries have rep; every other type gets REP where it has it.
struct PcAnsiCase {
  const char* term;
  bool has_rep;
  bool shows_control_glyphs, rep_usable;
};

TEST(DecideCapsPcAnsi, ControlGlyphsAndRepFollowTheType) {
  // A shared prefix is not enough to count as a PC type: ansi-nt starts like ansi but shows no
  // control glyphs. The screen row shows that an ordinary type without rep gets no repeat either.
  for (const PcAnsiCase& c :
       {PcAnsiCase{"ansi", true, true, false}, PcAnsiCase{"ansi-m", true, true, false},
        PcAnsiCase{"pcansi-25", false, true, false}, PcAnsiCase{"ansi.sys", false, true, false},
        PcAnsiCase{"syncterm", true, true, false}, PcAnsiCase{"ansi-bbs", true, true, false},
        PcAnsiCase{"xterm-256color", true, false, true}, PcAnsiCase{"linux", true, false, true},
        PcAnsiCase{"screen-256color", false, false, false}, PcAnsiCase{"ansi-nt", false, false, false}}) {
    const TerminalCaps caps = DecideCaps(c.term, 8, 64, false, false, c.has_rep);
    EXPECT_EQ(caps.shows_control_glyphs, c.shows_control_glyphs) << c.term;
    EXPECT_EQ(caps.rep_usable, c.rep_usable) << c.term;
  }
}

TEST(TerminalColours, DosColoursMapToCursesColours) {
  // DOS keeps blue in bit 0 and red in bit 2, curses the other way round, so those two bits swap
  // while green and the bright bit stay: 3 (011) becomes 6 (110), and 12 (1100) becomes 9 (1001).
  const short expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(CursesColour(c), expected[c]) << c;
}

TEST(TerminalColours, EveryColourCombinationHasItsOwnPair) {
  for (int colours : {8, 16}) {
    // Starts empty for each depth, since pair numbers only have to be distinct within one depth.
    std::set<short> pairs;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < colours; ++fg) {
        const short p = PairOf(fg, bg, colours);
        EXPECT_TRUE(pairs.insert(p).second) << fg << "/" << bg;
        EXPECT_GE(p, 0);
        // With sixteen colours the highest pair may equal PairsNeeded itself; with eight it must
        // stay below.
        EXPECT_LT(p, PairsNeeded(colours) + (colours == 16 ? 1 : 0));
      }
  }
  EXPECT_EQ(PairOf(7, 0, 8), 0);  // the terminal's default pair is light grey on black
}

// An attribute byte holds the foreground in its low four bits, the background in the next three
// and blink in the top one. So 31 (0x1F) is colour 15 on 1, and 0x9E is 14 on 1 with blink.
TEST(TerminalColours, LooksOnEachDepth) {
  TerminalCaps c16{16}, c8{8}, mono{0};
  EXPECT_FALSE(LookOf(31, c16).bold);
  EXPECT_TRUE(LookOf(31, c8).bold);  // bright white on blue: bold with eight colours
  // With eight colours the foreground loses its bright bit, 15 becoming 7, and bold carries the
  // brightness instead.
  EXPECT_EQ(LookOf(31, c8).pair, PairOf(7, 1, 8));
  EXPECT_TRUE(LookOf(0x9E, c16).blink);
  EXPECT_FALSE(LookOf(0x1E, c16).blink);
  // Without colours the look rests on video attributes alone: 7 on 0 is plain, the bright bit
  // gives bold, 0 on 7 reverses, 1 on 0 underlines and 0 on 0 hides the text.
  EXPECT_FALSE(LookOf(7, mono).reverse);
  EXPECT_TRUE(LookOf(15, mono).bold);
  EXPECT_TRUE(LookOf(0x70, mono).reverse);
  EXPECT_TRUE(LookOf(1, mono).underline);
  EXPECT_TRUE(LookOf(0, mono).invisible);
}

TEST(TerminalCodes, CursorShapesAndTones) {
  EXPECT_EQ(CursorShapeCode(Codes::LinuxSize, CursorShape::HalfBlock), "\x1b[?4c");
  EXPECT_EQ(CursorShapeCode(Codes::LinuxSize, CursorShape::Underline), "\x1b[?2c");
  EXPECT_EQ(CursorShapeCode(Codes::Decscusr, CursorShape::Underline), "\x1b[3 q");
  // DECSCUSR has no half-height block, so the full blinking block takes its place.
  EXPECT_EQ(CursorShapeCode(Codes::Decscusr, CursorShape::HalfBlock), "\x1b[1 q");
  EXPECT_EQ(CursorShapeCode(Codes::None, CursorShape::HalfBlock), "");
  // The Linux console takes the bell's pitch in hertz and its length in milliseconds first; the
  // closing BEL then sounds it with those settings.
  EXPECT_EQ(LinuxToneCode(Tone{800, 150}), "\x1b[10;800]\x1b[11;150]\a");
}

struct DriveCase {
  bool cup;
  int cols, rows;
  // Empty when the terminal can be driven.
  std::string why;
};

TEST(WhyTerminalCannotBeDriven, NamesWhatTheTerminalLacks) {
  const std::string needs = "QUELT needs at least 80 columns by 25 rows";
  // The 10 by 5 case fails on both counts yet names only cursor addressing, which fixes the order
  // of the checks. A size of 0 or -1 counts as unknown rather than too small, and exactly 80 by 25
  // is accepted.
  for (const DriveCase& c : {DriveCase{true, 80, 25, ""}, DriveCase{true, 200, 60, ""},
                             DriveCase{false, 80, 25, "it has no cursor addressing, so the screen cannot be drawn"},
                             DriveCase{false, 10, 5, "it has no cursor addressing, so the screen cannot be drawn"},
                             DriveCase{true, 79, 25, "it has 79 columns by 25 rows, and " + needs},
                             DriveCase{true, 80, 24, "it has 80 columns by 24 rows, and " + needs},
                             DriveCase{true, -1, 25, "it does not tell its size, and " + needs},
                             DriveCase{true, 80, 0, "it does not tell its size, and " + needs}})
    EXPECT_EQ(WhyTerminalCannotBeDriven(c.cup, c.cols, c.rows, 80, 25), c.why) << c.cols << "x" << c.rows;
}

}  // namespace
}  // namespace quelt::console
