// Copying ranges between files: the bytes land where they are asked to, and
// holes of the source stay holes.
#include "pkzip/block_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "pkzip/zip_fixture.h"

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;

TEST(BlockCopy, CopiesEachRangeToItsPlaceAndLeavesHolesOut) {
  quelt::testing::TempDir dir;
  const auto source = dir.path() / "SPARSE", copy = dir.path() / "COPY";
  constexpr std::uint64_t kHoleEnd = 64ull << 20;
  int in = ::open(source.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(in, 0);
  Bytes head(5000, 'A'), tail(100, 'B');
  ASSERT_EQ(::pwrite(in, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  ASSERT_EQ(::pwrite(in, tail.data(), tail.size(), kHoleEnd), static_cast<ssize_t>(tail.size()));
  int out = ::open(copy.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(out, 0);
  // The whole file shifted by 3 bytes, then a piece of its head again after it.
  const std::uint64_t whole = kHoleEnd + tail.size();
  const CopyRange ranges[] = {{0, 3, whole}, {10, 3 + whole, 50}};
  ArchiveWriter w;
  ASSERT_EQ(CopyRanges(in, out, ranges, w), 0);
  struct stat st {};
  ASSERT_EQ(::fstat(out, &st), 0);
  EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), 3 + whole + 50);
  // The 64 MiB hole takes no blocks in the copy either.
  EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, 1u << 20);
  Bytes got = ReadBytes(copy);
  ASSERT_EQ(got.size(), 3 + whole + 50);
  EXPECT_EQ(Bytes(got.begin() + 3, got.begin() + 3 + 5000), head);
  EXPECT_EQ(std::count(got.begin() + 3 + 5000, got.begin() + 3 + static_cast<std::ptrdiff_t>(kHoleEnd), 0),
            static_cast<std::ptrdiff_t>(kHoleEnd - 5000));
  EXPECT_EQ(Bytes(got.begin() + 3 + static_cast<std::ptrdiff_t>(kHoleEnd),
                  got.begin() + 3 + static_cast<std::ptrdiff_t>(whole)),
            tail);
  EXPECT_EQ(Bytes(got.end() - 50, got.end()), Bytes(50, 'A'));
  ::close(in);
  ::close(out);
}

}  // namespace
}  // namespace quelt::pkzip
