// The window over a file: every read answers what the file holds, however
// the reads jump about and however many blocks it holds.
#include "pkzip/zip_reading.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

#include "pkzip/zip_fixture.h"

namespace quelt::pkzip {
namespace {

using testing::Over;

Bytes Pattern(std::size_t n) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>((i * 131) ^ (i >> 8));
  return b;
}

Bytes Truth(const Bytes& file, std::uint64_t offset, std::size_t n) {
  if (offset >= file.size()) return {};
  return Bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
               file.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(offset + n, file.size())));
}

// The file read into the window's own buffers, as the archiver reads it.
ReadInto IntoOver(const Bytes& file) {
  return [&file](std::uint64_t offset, std::uint8_t* out, std::size_t n) {
    const Bytes b = Truth(file, offset, n);
    std::copy(b.begin(), b.end(), out);
    return b.size();
  };
}

// Each case with blocks read as new bytes and copied into kept buffers, and
// read into them directly.
constexpr std::array<bool, 2> kReadInto{false, true};

TEST(FileWindow, ReadsJumpingAboutAFileOfManyBlocksAnswerWhatItHolds) {
  for (const bool into : kReadInto) {
    SCOPED_TRACE(into ? "read into" : "read");
    constexpr std::size_t kBlock = FileWindow::kBlock;
    // More blocks than the window keeps, and a last block cut short.
    const Bytes file = Pattern(20 * kBlock + 777);
    const ReadAt read = Over(file);
    const ReadInto read_into = into ? IntoOver(file) : CopyingInto(read);
    FileWindow w(file.size(), read_into);
    std::mt19937_64 rng(3);
    // The search walks back block by block; between its steps the reads land
    // near the block being scanned, near a block's edge (inside the overlap
    // and across it), or anywhere.
    for (std::uint64_t index = (file.size() - 1) / kBlock + 1; index-- > 0;) {
      const ByteView scanned = w.Scanned(index);
      for (int i = 0; i < 1000; ++i) {
        const std::uint64_t edge = (rng() % 21) * kBlock;
        std::uint64_t offset = 0;
        switch (rng() % 3) {
          case 0: offset = index * kBlock + rng() % (2 * kBlock); break;
          case 1: offset = edge - std::min<std::uint64_t>(edge, rng() % 100); break;
          default: offset = rng() % (file.size() + 100); break;
        }
        const std::size_t n = rng() % 4 == 0 ? static_cast<std::size_t>(rng() % (3 * kBlock)) : rng() % 70;
        Bytes out(n);
        out.resize(w.Copy(offset, n, out.data()));
        ASSERT_EQ(out, Truth(file, offset, n)) << offset << " " << n;
        ASSERT_EQ(w.Read(offset, n), Truth(file, offset, n)) << offset << " " << n;
        const ByteView from = w.From(offset);
        ASSERT_EQ(from.empty(), offset >= file.size()) << offset;
        ASSERT_EQ(Bytes(from.begin(), from.end()), Truth(file, offset, from.size())) << offset;
      }
      // The scanned block stayed in memory as it was read, whatever the reads
      // evicted: asked for again, it is the same bytes in the same place.
      ASSERT_EQ(Bytes(scanned.begin(), scanned.end()), Truth(file, index * kBlock, kBlock + FileWindow::kOverlap));
      ASSERT_EQ(w.Scanned(index).data(), scanned.data());
    }
  }
}

TEST(FileWindow, AFileShorterThanItsSizeReadsAsEndingWhereItEnds) {
  for (const bool into : kReadInto) {
    SCOPED_TRACE(into ? "read into" : "read");
    const Bytes file = Pattern(3 * FileWindow::kBlock);
    const ReadAt read = Over(file);
    const ReadInto read_into = into ? IntoOver(file) : CopyingInto(read);
    // The size taken before it shrank.
    FileWindow w(file.size() + 5000, read_into);
    std::array<std::uint8_t, 64> out{};
    EXPECT_EQ(w.Copy(file.size() - 10, out.size(), out.data()), 10u);
    EXPECT_TRUE(w.From(file.size() + 10).empty());
    EXPECT_EQ(w.Scanned(3).size(), 0u);
    EXPECT_EQ(w.Read(file.size() - 10, 100), Truth(file, file.size() - 10, 100));
  }
}

TEST(FileWindow, ReadsNothingWhereNothingIsAskedFor) {
  const Bytes file = Pattern(100);
  const ReadAt read = Over(file);
  const ReadInto read_into = CopyingInto(read);
  FileWindow w(file.size(), read_into);
  for (std::uint64_t offset : {0, 50, 99, 100}) {
    EXPECT_TRUE(w.Read(offset, 0).empty()) << offset;
    EXPECT_EQ(w.Copy(offset, 0, nullptr), 0u) << offset;
  }
}

}  // namespace
}  // namespace quelt::pkzip
