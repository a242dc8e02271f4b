// The bytes of one frame after a screen of blanks, for changes as screens
// make them: runs repeated or not, blank row ends erased, the cursor moved
// over unchanged cells the cheapest way, colours sent only where they change.
#include "platform/console/frame_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace quelt::console {
namespace {

const std::string kBlock = "\xe2\x96\x93";  // ▓

FrameCodes XtermLikeCodes(bool repeat_beyond_ascii) {
  FrameCodes codes;
  codes.cursor_address = [](int col, int row) {
    return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  };
  codes.cursor_right = [](int cells) { return "\x1b[" + std::to_string(cells) + "C"; };
  codes.repeat = [](int times) { return "\x1b[" + std::to_string(times) + "b"; };
  codes.repeat_ascii = true;
  codes.repeat_beyond_ascii = repeat_beyond_ascii;
  codes.foreground = [](int colour) { return "\x1b[3" + std::to_string(colour) + "m"; };
  codes.background = [](int colour) { return "\x1b[4" + std::to_string(colour) + "m"; };
  codes.reset = "\x1b[m";
  codes.bold.on = "\x1b[1m";
  codes.blink.on = "\x1b[5m";
  codes.erase_to_line_end = "\x1b[K";
  codes.last_column_safe = true;
  return codes;
}

FrameWriter MakeWriter(bool repeat_beyond_ascii) {
  GlyphTable glyphs;
  for (int c = 0; c < 256; ++c) glyphs[static_cast<std::size_t>(c)].bytes = std::string(1, static_cast<char>(c));
  glyphs[178].bytes = kBlock;
  // Colours as the attribute's low bits, bright foregrounds as bold.
  auto pen_of = [](std::uint8_t attr) { return CellPen{attr & 7, (attr >> 4) & 7, (attr & 8) != 0, false}; };
  return FrameWriter(XtermLikeCodes(repeat_beyond_ascii), glyphs, pen_of);
}

void Put(VideoMemory& vm, int col, int row, const std::string& text, std::uint8_t attr = 7) {
  for (std::size_t i = 0; i < text.size(); ++i)
    vm.at(col + static_cast<int>(i), row) = Cell{static_cast<std::uint8_t>(text[i]), attr};
}

struct FrameCase {
  const char* name;
  bool repeat_beyond_ascii;
  std::function<void(VideoMemory&)> change;
  std::string bytes;
  friend void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }
};

class FrameWriterTest : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameWriterTest, SendsTheChangeInTheFewestBytes) {
  const FrameCase& c = GetParam();
  FrameWriter writer = MakeWriter(c.repeat_beyond_ascii);
  VideoMemory want(25);
  VideoMemory shown(25);
  writer.Frame(want, shown, true);  // blanks in light grey on black
  c.change(want);
  EXPECT_EQ(::testing::PrintToString(writer.Frame(want, shown, false)), ::testing::PrintToString(c.bytes));
  EXPECT_EQ(shown.cells(), want.cells());
  EXPECT_EQ(writer.Frame(want, shown, false), "");  // nothing changed, nothing sent
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FrameWriterTest,
    ::testing::Values(
        FrameCase{"ARunIsSentOnceAndRepeated", true, [](VideoMemory& vm) { Put(vm, 1, 2, std::string(10, '\xb2')); },
                  "\x1b[2;1H" + kBlock + "\x1b[9b"},
        FrameCase{"BeyondAsciiUnrepeatedWhereTheTerminalRepeatsAsciiOnly", false,
                  [](VideoMemory& vm) {
                    Put(vm, 1, 2, std::string(4, '\xb2'));
                    Put(vm, 5, 2, std::string(10, 'x'));
                  },
                  "\x1b[2;1H" + kBlock + kBlock + kBlock + kBlock + "x\x1b[9b"},
        FrameCase{"AShortRunCostsLessUnrepeated", true, [](VideoMemory& vm) { Put(vm, 1, 2, "xxx"); }, "\x1b[2;1Hxxx"},
        FrameCase{"ARunEndingBeforeTheLastColumnWritesItsLastCharacterItself", true,
                  [](VideoMemory& vm) { Put(vm, 70, 2, std::string(10, 'x')); }, "\x1b[2;70Hx\x1b[8bx"},
        FrameCase{"BlanksToTheRowEndAreErasedInTheirColours", true,
                  [](VideoMemory& vm) { Put(vm, 30, 3, std::string(51, ' '), 0x17); }, "\x1b[3;30H\x1b[41m\x1b[K"},
        FrameCase{"AnUnchangedCellBetweenIsSentAgain", true, [](VideoMemory& vm) { Put(vm, 5, 4, "a b"); },
                  "\x1b[4;5Ha b"},
        FrameCase{"ALongerGapIsMovedOver", true,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "a");
                    Put(vm, 20, 4, "b");
                  },
                  "\x1b[4;5Ha\x1b[14Cb"},
        // Blanks again, only their colours new: two runs, one per colour.
        FrameCase{"CellsWhoseColourAloneChangedAreSentAgain", true,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "  ", 0x70);
                    Put(vm, 7, 4, "  ", 0x17);
                  },
                  "\x1b[4;5H\x1b[30;47m  \x1b[37;41m  "},
        FrameCase{"ColoursChangeOnceForTheirCellsAndJoinInOneCode", true,
                  [](VideoMemory& vm) { Put(vm, 5, 4, "ab", 0x1E); }, "\x1b[4;5H\x1b[36;41;1mab"},
        FrameCase{"BoldGoesOffWithAResetOfEverything", true,
                  [](VideoMemory& vm) {
                    Put(vm, 5, 4, "a", 0x1E);
                    Put(vm, 6, 4, "b", 0x16);
                  },
                  "\x1b[4;5H\x1b[36;41;1ma\x1b[0;36;41mb"}),
    [](const auto& info) { return std::string(info.param.name); });

// A held cell is left out of a whole frame (the terminal shows a blank
// there, as after its clear) and out of the frames after it, until it is
// let go: then it is sent, repeated.
TEST(FrameWriterHold, HeldCellsGoOutOnceLetGo) {
  FrameWriter writer = MakeWriter(true);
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

}  // namespace
}  // namespace quelt::console
