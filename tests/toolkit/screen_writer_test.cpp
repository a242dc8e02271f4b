// Fills, text writes, boxes and shadows over the video memory.
#include "toolkit/screen_writer.h"

#include <gtest/gtest.h>

namespace quelt::toolkit {
namespace {

using console::Cell;

// Takes both end columns in and looks at characters only, so colours need checks of their own.
std::string Row(const VideoMemory& vm, int c1, int c2, int row) {
  std::string s;
  for (int c = c1; c <= c2; ++c) s.push_back(static_cast<char>(vm.at(c, row).ch));
  return s;
}

TEST(WriteText, AttributeZeroKeepsTheScreensAttributes) {
  VideoMemory vm;
  Fill(vm, 178, 0x1E);
  // Attribute 0 is no colour here but a request to recolour nothing: the cells take the new
  // characters and stay 0x1E. The next write passes 31 and changes both parts of its one cell.
  WriteText(vm, 5, 3, 0, "ab");
  EXPECT_EQ(vm.at(5, 3), (Cell{'a', 0x1E}));
  WriteText(vm, 5, 3, 31, "c");
  EXPECT_EQ(vm.at(5, 3), (Cell{'c', 31}));
  EXPECT_EQ(vm.at(6, 3), (Cell{'b', 0x1E}));
}

TEST(WriteText, IsClippedAtTheScreensEdge) {
  VideoMemory vm;
  // Three characters from column 79 would need column 81, so only "x" and "y" land on the screen.
  WriteText(vm, 79, 25, 7, "xyz");
  EXPECT_EQ(vm.at(79, 25).ch, 'x');
  EXPECT_EQ(vm.at(80, 25).ch, 'y');
  WriteText(vm, 1, 26, 7, "never");  // off the screen: nothing happens
}

TEST(Centring, FollowsTheOneRuleEverywhere) {
  struct Case {
    int c1, c2, length, start;
  };
  // The start is c1 plus half the free columns, rounded down, so an odd blank goes to the right.
  // For 35 characters in 1..80, 45 columns are free, 45 div 2 is 22 and the text starts at 23. A
  // text longer than the span never starts left of c1.
  for (auto [c1, c2, length, start] : std::vector<Case>{
           {1, 80, 35, 23},   // "Enter the FILE_ID.DIZ Text for File"
           {1, 80, 17, 32},   // "Press ESC to Quit"
           {1, 80, 8, 37},    // TEST.ZIP
           {30, 49, 12, 34},  // the menu's title between its marks
           {11, 69, 31, 25},  // the instructions' title
           {16, 64, 22, 29},  // " Configuration Screen "
           {10, 20, 11, 10},  // exactly the span: from c1
           {10, 20, 15, 10},  // longer: from c1
       })
    EXPECT_EQ(CentredStart(c1, c2, length), start) << c1 << ".." << c2 << " len " << length;
}

TEST(Centring, BetweenTwoColumnsCutsToTheSpan) {
  VideoMemory vm;
  // The span 10..14 holds five columns, so the first five letters are kept and columns 9 and 14 +
  // 1 stay blank.
  WriteCentredBetween(vm, 10, 14, 1, 7, "abcdefgh");
  EXPECT_EQ(Row(vm, 9, 15, 1), " abcde ");
}

TEST(Boxes, EveryNumberedStyleUsesItsTenCharacters) {
  struct Case {
    int style;
    std::vector<std::uint8_t> chars;
  };
  // The ten characters run clockwise from the top-left corner only in part: entries 0 to 2 are the
  // top, 3 the left edge, 5 and 6 the bottom corners, 8 the right edge and 9 the bottom edge.
  // Entries 4 and 7 aren't drawn by a plain frame and aren't compared. Style 5 has different
  // characters on opposite edges, so it shows up a mix-up of left and right or top and bottom.
  for (const auto& [style, c] : std::vector<Case>{
           {0, {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}},
           {1, {218, 196, 191, 179, 180, 217, 192, 195, 179, 196}},
           {2, {201, 205, 187, 186, 185, 188, 200, 204, 186, 205}},
           {3, {214, 196, 183, 186, 182, 189, 211, 199, 186, 196}},
           {4, {213, 205, 184, 179, 181, 190, 212, 198, 179, 205}},
           {5, {218, 196, 183, 179, 181, 188, 212, 198, 186, 205}},
           {42, {42, 42, 42, 42, 42, 42, 42, 42, 42, 42}},
       }) {
    VideoMemory vm;
    Fill(vm, '.', 7);
    DrawFrame(vm, Rect{2, 2, 6, 5}, style, 31);
    EXPECT_EQ(vm.at(2, 2).ch, c[0]) << style;  // top-left
    EXPECT_EQ(vm.at(3, 2).ch, c[1]) << style;  // top edge
    EXPECT_EQ(vm.at(6, 2).ch, c[2]) << style;  // top-right
    EXPECT_EQ(vm.at(2, 3).ch, c[3]) << style;  // left edge
    EXPECT_EQ(vm.at(6, 5).ch, c[5]) << style;  // bottom-right
    EXPECT_EQ(vm.at(2, 5).ch, c[6]) << style;  // bottom-left
    EXPECT_EQ(vm.at(6, 4).ch, c[8]) << style;  // right edge
    EXPECT_EQ(vm.at(4, 5).ch, c[9]) << style;  // bottom edge
    EXPECT_EQ(vm.at(4, 3), (Cell{'.', 7})) << "a frame alone keeps the interior";
    EXPECT_EQ(vm.at(2, 2).attr, 31);
  }
}

TEST(Boxes, StyleSixIsABlockWithAnOverlineAndAnUnderline) {
  VideoMemory vm;
  // The three colours are frame, title and interior. The title "Hi" leaves 8 of 10 columns free
  // and so starts at column 5; the cells beside it on row 2 have the interior colour.
  DrawTitledBox(vm, Rect{1, 1, 10, 5}, kBoxStyleBlock, BoxColours{14, 15, 31}, "Hi");
  EXPECT_EQ(Row(vm, 1, 10, 1), std::string(10, '\xDF'));
  EXPECT_EQ(vm.at(1, 1).attr, 14);
  EXPECT_EQ(Row(vm, 1, 10, 2), "    Hi    ");
  EXPECT_EQ(vm.at(5, 2).attr, 15);
  EXPECT_EQ(vm.at(1, 2).attr, 31);
  EXPECT_EQ(Row(vm, 1, 10, 3), std::string(10, '_'));
  EXPECT_EQ(vm.at(1, 5), (Cell{' ', 31}));
}

TEST(Boxes, TitledBoxFillsItsInteriorAndCentresItsTitle) {
  VideoMemory vm;
  Fill(vm, 176, 15);
  // The title has 22 characters and is centred in columns 16 to 64, inside the corners: 27 columns
  // are free, 13 go to the left, and it covers 29 to 50. Column 28 must still be frame.
  DrawTitledBox(vm, Rect{15, 3, 65, 14}, 2, BoxColours{27, 31, 30}, " Configuration Screen ");
  EXPECT_EQ(Row(vm, 29, 50, 3), " Configuration Screen ");
  EXPECT_EQ(vm.at(29, 3).attr, 31);
  EXPECT_EQ(vm.at(28, 3), (Cell{205, 27}));
  EXPECT_EQ(vm.at(40, 8), (Cell{' ', 30}));
  EXPECT_EQ(vm.at(66, 8), (Cell{176, 15}));
}

TEST(Boxes, ATitleTooLongForItsFrameIsCut) {
  VideoMemory vm;
  // The last argument asks for the close mark, which takes columns 3 to 5 of the top edge.
  DrawTitledBox(vm, Rect{1, 1, 12, 3}, 1, BoxColours{7, 7, 7}, "ABCDEFGHIJKLMNOP", true);
  // With a close mark the title stands between the sixth columns: 6..7.
  EXPECT_EQ(Row(vm, 1, 12, 1), "\xDA\xC4[\xFE]AB\xC4\xC4\xC4\xC4\xBF");
}

TEST(DropShadow, RecoloursTheRightColumnsAndTheRowBelowKeepingCharacters) {
  VideoMemory vm;
  Fill(vm, 'x', 0x4F);
  // The shadow is two columns wide and one row high, shifted from the box: columns 55 and 56 from
  // row 10 down, and row 16 from column 27 to 56. The cells at (55, 9) and (26, 16) lie just
  // outside it.
  DropShadow(vm, Rect{25, 9, 54, 15});
  EXPECT_EQ(vm.at(55, 9).attr, 0x4F);
  EXPECT_EQ(vm.at(55, 10), (Cell{'x', 7}));
  EXPECT_EQ(vm.at(56, 15), (Cell{'x', 7}));
  EXPECT_EQ(vm.at(57, 12).attr, 0x4F);
  EXPECT_EQ(vm.at(26, 16).attr, 0x4F);
  EXPECT_EQ(vm.at(27, 16), (Cell{'x', 7}));
  EXPECT_EQ(vm.at(56, 16), (Cell{'x', 7}));
  EXPECT_EQ(vm.at(54, 14).attr, 0x4F) << "the box itself is left alone";
}

TEST(DropShadow, CellsOffTheScreenAreSkipped) {
  VideoMemory vm;
  Fill(vm, 'x', 0x4F);
  // The shadow would cover columns 80 and 81 and row 26. Only column 80 exists, and it must still
  // be recoloured down to row 25.
  DropShadow(vm, Rect{70, 20, 79, 25});
  EXPECT_EQ(vm.at(80, 21).attr, 7);
  EXPECT_EQ(vm.at(80, 25).attr, 7);
}

}  // namespace
}  // namespace quelt::toolkit
