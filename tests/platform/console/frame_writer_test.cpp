// The bytes of one frame after a screen of blanks, for changes as screens
// make them: runs repeated or not, blank row ends erased, the cursor moved
// over unchanged cells the cheapest way, colours sent only where they change;
// on monochrome terminals the attributes alone, and the alternate character
// set switched once a run of lines and known across resets.
#include "platform/console/frame_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quelt::console {
namespace {

// Three bytes for one cell, so what a run costs to send differs from the cells it covers.
const std::string kBlock = "\xe2\x96\x93";  // ▓

// The terminals the cases are written for.
enum class Terminal {
  Xterm,           // colours, repeats ASCII and UTF-8
  XtermAsciiRep,   // colours, repeats ASCII only
  Vt100,           // no colours; its reset ends with SI, which leaves the alternate set
  Vt220,           // no colours; underline and reverse end alone
  AnsiMono,        // no colours; the alternate set switched with SGR codes the reset holds
  SetOutsideReset  // no colours; the reset leaves the alternate set as it is
};

FrameCodes CodesOf(Terminal t) {
  FrameCodes codes;
  codes.cursor_address = [](int col, int row) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  };
  codes.cursor_right = [](int cells) { return "\x1b[" + std::to_string(cells) + "C"; };
  codes.cursor_home = "\x1b[H";
  codes.bold.on = "\x1b[1m";
  codes.blink.on = "\x1b[5m";
  codes.last_column_safe = true;
  if (t == Terminal::Xterm || t == Terminal::XtermAsciiRep) {
    codes.repeat = [](int times) { return "\x1b[" + std::to_string(times) + "b"; };
    codes.repeat_ascii = true;
    codes.repeat_beyond_ascii = t == Terminal::Xterm;
    codes.foreground = [](int colour) { return "\x1b[3" + std::to_string(colour) + "m"; };
    codes.background = [](int colour) { return "\x1b[4" + std::to_string(colour) + "m"; };
    codes.reset = "\x1b[m";
    codes.erase_to_line_end = "\x1b[K";
    return codes;
  }
  codes.colours = false;
  codes.reverse.on = "\x1b[7m";
  codes.underline.on = "\x1b[4m";
  codes.alternate_on = "\x0e";
  codes.alternate_off = "\x0f";
  switch (t) {
    case Terminal::Vt100:
      codes.reset = "\x1b[m\x0f";
      codes.underline.off = "\x1b[m";  // a reset: not an underline's own end
      break;
    case Terminal::Vt220:
      codes.reset = "\x1b[m\x1b(B";
      codes.reverse.off = "\x1b[27m";
      codes.underline.off = "\x1b[24m";
      codes.alternate_on = "\x1b(0";
      codes.alternate_off = "\x1b(B";
      break;
    case Terminal::AnsiMono:
      codes.reset = "\x1b[0;10m";
      codes.alternate_on = "\x1b[12m";
      codes.alternate_off = "\x1b[10m";
      break;
    default: codes.reset = "\x1b[m"; break;
  }
  return codes;
}

// Colours as the attribute's low bits, bright foregrounds as bold; without
// colours, as a monochrome adapter shows them: a light grey background
// reverse, blue on black underlined, black on black hidden.
CellPen PenOf(std::uint8_t attr, bool colours) {
  const int fg = attr & 7;
  const int bg = (attr >> 4) & 7;
  const bool bold = (attr & 8) != 0;
  if (colours) return CellPen{fg, bg, bold, false};
  CellPen pen{CellPen::kDefaultColour, CellPen::kDefaultColour, bold, (attr & 0x80) != 0};
  pen.reverse = bg == 7;
  pen.underline = bg == 0 && fg == 1;
  pen.hidden = bg == 0 && fg == 0;
  return pen;
}

// CP437's shade and lines: UTF-8 on a colour terminal; on a monochrome one
// the alternate set's letters (a, q), and ◘ its block (0xDB) on a PC type.
FrameWriter MakeWriter(Terminal t) {
  const bool colours = t == Terminal::Xterm || t == Terminal::XtermAsciiRep;
  GlyphTable glyphs;
  for (int c = 0; c < 256; ++c) glyphs[static_cast<std::size_t>(c)].bytes = std::string(1, static_cast<char>(c));
  if (colours) {
    glyphs[178].bytes = kBlock;
  } else {
    glyphs[178] = GlyphBytes{"a", true};
    glyphs[196] = GlyphBytes{"q", true};
    glyphs[8] = GlyphBytes{"\xdb", true};
  }
  return FrameWriter(CodesOf(t), glyphs, [colours](std::uint8_t attr) { return PenOf(attr, colours); });
}

// Columns and rows count from 1 and nothing wraps, so the caller keeps the text within the row: 51
// blanks from column 30 end at column 80.
void Put(VideoMemory& vm, int col, int row, const std::string& text, std::uint8_t attr = 7) {
  for (std::size_t i = 0; i < text.size(); ++i)
    vm.at(col + static_cast<int>(i), row) = Cell{static_cast<std::uint8_t>(text[i]), attr};
}

struct FrameCase {
  const char* name;
  Terminal terminal;
  std::function<void(VideoMemory&)> change;
  std::string bytes;
  friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
};

class FrameWriterTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameWriterTest, SendsTheChangeInTheFewestBytes) {
  const FrameCase& c = GetParam();
  FrameWriter writer = MakeWriter(c.terminal);
  VideoMemory want(25);
  VideoMemory shown(25);
  writer.Frame(want, shown, true);  // blanks in light grey on black: plain on a monochrome terminal
  c.change(want);
  EXPECT_EQ(::testing::PrintToString(writer.Frame(want, shown, false)), ::testing::PrintToString(c.bytes));
  EXPECT_EQ(shown.cells(), want.cells());
  EXPECT_EQ(writer.Frame(want, shown, false), "");  // nothing changed, nothing sent
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FrameWriterTest,
    ::testing::Values(
        FrameCase{"ARunIsSentOnceAndRepeated", Terminal::Xterm,
                  [](VideoMemory& vm) { Put(vm, 1, 2, std::string(10, '\xb2')); }, "\x1b[2;1H" + kBlock + "\x1b[9b"},
        FrameCase{"BeyondAsciiUnrepeatedWhereTheTerminalRepeatsAsciiOnly", Terminal::XtermAsciiRep,
                  [](VideoMemory& vm) {
                    Put(vm, 1, 2, std::string(4, '\xb2'));
                    Put(vm, 5, 2, std::string(10, 'x'));
                  },
                  "\x1b[2;1H" + kBlock + kBlock + kBlock + kBlock + "x\x1b[9b"},
        FrameCase{"AShortRunCostsLessUnrepeated", Terminal::Xterm, [](VideoMemory& vm) { Put(vm, 1, 2, "xxx"); },
                  "\x1b[2;1Hxxx"},
        FrameCase{"ARunEndingBeforeTheLastColumnWritesItsLastCharacterItself", Terminal::Xterm,
                  [](VideoMemory& vm) { Put(vm, 70, 2, std::string(10, 'x')); }, "\x1b[2;70Hx\x1b[8bx"},
        FrameCase{"BlanksToTheRowEndAreErasedInTheirColours", Terminal::Xterm,
                  [](VideoMemory& vm) { Put(vm, 30, 3, std::string(51, ' '), 0x17); }, "\x1b[3;30H\x1b[41m\x1b[K"},
        FrameCase{"AnUnchangedCellBetweenIsSentAgain", Terminal::Xterm, [](VideoMemory& vm) { Put(vm, 5, 4, "a b"); },
                  "\x1b[4;5Ha b"},
        FrameCase{"TheTopLeftCellIsHome", Terminal::Xterm, [](VideoMemory& vm) { Put(vm, 1, 1, "a"); }, "\x1b[Ha"},
        FrameCase{"ALongerGapIsMovedOver", Terminal::Xterm,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "a");
                    Put(vm, 20, 4, "b");
                  },
                  "\x1b[4;5Ha\x1b[14Cb"},
        // Blanks again, only their colours new: two runs, one per colour.
        FrameCase{"CellsWhoseColourAloneChangedAreSentAgain", Terminal::Xterm,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "  ", 0x70);
                    Put(vm, 7, 4, "  ", 0x17);
                  },
                  "\x1b[4;5H\x1b[30;47m  \x1b[37;41m  "},
        FrameCase{"ColoursChangeOnceForTheirCellsAndJoinInOneCode", Terminal::Xterm,
                  [](VideoMemory& vm) { Put(vm, 5, 4, "ab", 0x1E); }, "\x1b[4;5H\x1b[36;41;1mab"},
        FrameCase{"BoldGoesOffWithAResetOfEverything", Terminal::Xterm,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "a", 0x1E);
                    Put(vm, 6, 4, "b", 0x16);
                  },
                  "\x1b[4;5H\x1b[36;41;1ma\x1b[0;36;41mb"},
        // Monochrome: attributes without colour codes.
        FrameCase{"ReverseOnAndOffWithTheResetWhoseSetSwitchIsLeftOut", Terminal::Vt100,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "ab", 0x70);
                    Put(vm, 7, 4, "c", 0x07);
                  },
                  "\x1b[4;5H\x1b[7mab\x1b[mc"},
        FrameCase{"BoldGoesOffWithTheResetAndReverseComesBack", Terminal::Vt100,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "a", 0x7F);
                    Put(vm, 6, 4, "b", 0x70);
                  },
                  "\x1b[4;5H\x1b[1;7ma\x1b[0;7mb"},
        FrameCase{"AnUnderlineWhoseEndIsAResetGoesOffWithTheReset", Terminal::Vt100,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "a", 0x09);
                    Put(vm, 6, 4, "b", 0x0F);
                  },
                  "\x1b[4;5H\x1b[1;4ma\x1b[0;1mb"},
        FrameCase{"UnderlineAndReverseEndAloneWhereTheyHaveTheirOwnEnd", Terminal::Vt220,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "a", 0x01);
                    Put(vm, 6, 4, "b", 0x70);
                    Put(vm, 7, 4, "c", 0x07);
                  },
                  "\x1b[4;5H\x1b[4ma\x1b[7;24mb\x1b[27mc"},
        FrameCase{"HiddenCellsAreBlanksInTheirPen", Terminal::Vt100,
                  [](VideoMemory& vm) { Put(vm, 5, 4, "a\xc4", 0x08); }, "\x1b[4;5H\x1b[1m  "},
        // Green blanks and hidden text look as the plain blanks there.
        FrameCase{"CellsThatLookTheSameAreLeftAlone", Terminal::Vt100,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "  ", 0x02);
                    Put(vm, 7, 4, "ab", 0x00);
                  },
                  ""},
        FrameCase{"HiddenBlanksBetweenAreSentAgainAsBlanks", Terminal::Vt100,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "a");
                    Put(vm, 6, 4, "xy", 0x00);
                    Put(vm, 8, 4, "b");
                  },
                  "\x1b[4;5Ha  b"},
        // The alternate character set.
        FrameCase{"ARunOfLinesSwitchesTheSetOnce", Terminal::Vt100,
                  [](VideoMemory& vm) { Put(vm, 5, 4, "\xc4\xb2\xc4x\xc4"); }, "\x1b[4;5H\x0eqaq\x0fx\x0eq"},
        FrameCase{"AResetInsideTheSetLeavesItOnWhereItsRestKeepsIt", Terminal::Vt100,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "\xc4", 0x70);
                    Put(vm, 6, 4, "\xc4x", 0x07);
                  },
                  "\x1b[4;5H\x1b[7m\x0eq\x1b[mq\x0fx"},
        FrameCase{"SetSwitchesInSgrCodesJoinTheAttributes", Terminal::AnsiMono,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "\x08", 0x70);
                    Put(vm, 6, 4, "\x08x", 0x07);
                  },
                  "\x1b[4;5H\x1b[7;12m\xdb\x1b[0;10;12m\xdb\x1b[10mx"},
        FrameCase{"AResetOfAnAnsiMonoWithTheSetOffLeavesOutTheSetSwitch", Terminal::AnsiMono,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "a", 0x70);
                    Put(vm, 6, 4, "b", 0x07);
                  },
                  "\x1b[4;5H\x1b[7ma\x1b[mb"},
        // Where the reset leaves the set as it is: unknown after a reset,
        // and off at the end of every frame.
        FrameCase{"WhereTheResetLeavesTheSetItIsSwitchedAgainAndOffAtTheEnd", Terminal::SetOutsideReset,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "\xc4", 0x70);
                    Put(vm, 6, 4, "\xc4", 0x07);
                  },
                  "\x1b[4;5H\x1b[7m\x0eq\x1b[m\x0eq\x0f"}),
    [](const auto& info) { return std::string(info.param.name); });

// A held cell is left out of a whole frame (the terminal shows a blank
// there, as after its clear) and out of the frames after it, until it is
// let go: then it is sent, repeated.
TEST(FrameWriterHold, HeldCellsGoOutOnceLetGo) {
  FrameWriter writer = MakeWriter(Terminal::Xterm);
  VideoMemory want(25);
  VideoMemory shown(25);
  for (int c = 1; c <= 80; ++c) want.at(c, 3) = Cell{178, 7};
  Put(want, 10, 3, "menu", 0x12);
  writer.TerminalReset(1, 1);
  writer.Hold(Cell{178, 7});
  const std::string first = writer.Frame(want, shown, true);
  EXPECT_EQ(first.find(kBlock), std::string::npos);
  EXPECT_NE(first.find("menu"), std::string::npos);
  EXPECT_EQ(shown.at(1, 3), Cell{});
  EXPECT_EQ(writer.Frame(want, shown, false), "");  // still held
  writer.Hold(std::nullopt);
  EXPECT_EQ(::testing::PrintToString(writer.Frame(want, shown, false)),
            ::testing::PrintToString("\x1b[3;1H" + kBlock + "\x1b[8b\x1b[4C" + kBlock + "\x1b[66b"));
  EXPECT_EQ(shown.cells(), want.cells());
}

// Before the terminal library draws, the terminal goes back to what the
// library believes between its updates: attributes reset and the alternate
// set off, each only where it may not be so.
TEST(FrameWriterDefaults, ResetAndSetOffOnlyWhereNeeded) {
  struct Case {
    Terminal terminal;
    std::string cell;
    std::uint8_t attr;
    std::string defaults;
  };
  for (const Case& c :
       {Case{Terminal::Vt100, "\xc4", 0x70, "\x1b[m\x0f"}, Case{Terminal::Vt100, "a", 0x07, ""},
        Case{Terminal::Vt100, "\xc4", 0x07, "\x1b[m\x0f"}, Case{Terminal::AnsiMono, "\x08", 0x07, "\x1b[0;10m"},
        Case{Terminal::Xterm, "a", 0x17, "\x1b[m"}}) {
    FrameWriter writer = MakeWriter(c.terminal);
    VideoMemory want(25);
    VideoMemory shown(25);
    writer.Frame(want, shown, true);
    Put(want, 5, 4, c.cell, c.attr);
    writer.Frame(want, shown, false);
    EXPECT_EQ(::testing::PrintToString(writer.ToDefaults()), ::testing::PrintToString(c.defaults)) << c.cell;
    EXPECT_EQ(writer.ToDefaults(), "");
  }
  // Nothing known: everything reset, and the set off where the reset leaves it.
  FrameWriter writer = MakeWriter(Terminal::SetOutsideReset);
  writer.Forget();
  EXPECT_EQ(::testing::PrintToString(writer.ToDefaults()), ::testing::PrintToString("\x1b[m\x0f"));
}

// A monochrome terminal's codes are enough without colour codes; a colour
// terminal's are not.
TEST(FrameWriterUsable, ColourCodesAreNeededOnlyForColours) {
  FrameCodes mono = CodesOf(Terminal::Vt100);
  EXPECT_TRUE(FrameWriter::Usable(mono));
  mono.colours = true;
  EXPECT_FALSE(FrameWriter::Usable(mono));
  FrameCodes colour = CodesOf(Terminal::Xterm);
  EXPECT_TRUE(FrameWriter::Usable(colour));
  colour.reset.clear();
  EXPECT_FALSE(FrameWriter::Usable(colour));
}

}  // namespace
}  // namespace quelt::console
