// The video memory clips: a write off any edge changes no cell on the screen.
#include "platform/console/video_memory.h"

#include <gtest/gtest.h>

namespace quelt::console {
namespace {

struct OffScreen {
  int col;
  int row;
};

class VideoMemoryClipTest : public ::testing::TestWithParam<OffScreen> {};

TEST_P(VideoMemoryClipTest, AWriteOffTheScreenIsLostAndReadsBlank) {
  VideoMemory vm(25);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) vm.at(c, r) = Cell{'x', 31};
  const auto before = vm.cells();

  vm.at(GetParam().col, GetParam().row) = Cell{'!', 79};

  EXPECT_EQ(vm.cells(), before);
  EXPECT_EQ(vm.at(GetParam().col, GetParam().row), Cell{});
  const VideoMemory& shown = vm;
  EXPECT_EQ(shown.at(GetParam().col, GetParam().row), Cell{});
}

// Just past each edge and corner, where an off-by-one would land on the
// other side of the screen or outside its storage.
INSTANTIATE_TEST_SUITE_P(Edges, VideoMemoryClipTest,
                         ::testing::Values(OffScreen{0, 1}, OffScreen{81, 1}, OffScreen{1, 0}, OffScreen{1, 26},
                                           OffScreen{0, 0}, OffScreen{81, 25}, OffScreen{80, 26}, OffScreen{-80, 2},
                                           OffScreen{161, 1}));

// The corners of a screen taller than the default are its own cells, the
// bottom-right one the last it stores.
TEST(VideoMemory, CellsOnTheScreenAreTheCellsItStores) {
  VideoMemory vm(30);
  vm.at(80, 30) = Cell{'z', 14};
  vm.at(1, 1) = Cell{'a', 15};
  const VideoMemory& shown = vm;
  EXPECT_EQ(shown.at(80, 30), (Cell{'z', 14}));
  EXPECT_EQ(vm.at(1, 1), (Cell{'a', 15}));
  EXPECT_EQ(vm.cells().back(), (Cell{'z', 14}));
}

}  // namespace
}  // namespace quelt::console
