// Finding an archive's end in bytes held in memory.
#include "pkzip/end_record_finder.h"

#include <gtest/gtest.h>

#include "pkzip/archive_tail.h"
#include "pkzip/zip_fixture.h"

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;

ReadAt Over(const Bytes& file) {
  return [&file](std::uint64_t offset, std::size_t n) {
    if (offset >= file.size()) return Bytes{};
    auto from = file.begin() + static_cast<std::ptrdiff_t>(offset);
    return Bytes(from, from + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(n, file.size() - offset)));
  };
}

FoundArchive Find(const Bytes& file) { return FindArchiveEnd(file.size(), Over(file)); }

class EndRecordFinderTest : public ::testing::Test {
 protected:
  void SetUp() override { zip = ReadBytes(MakeZipArchive(dir, "A.ZIP")); }
  // The bytes an update appends to `archive`.
  Bytes TailOf(const Bytes& archive) {
    auto found = Find(archive);
    EXPECT_TRUE(found.archive.has_value());
    ArchiveTail t = BuildTail(*found.archive, found.archive->end,
                              {MakeEntry("FILE_ID.DIZ", ToBytes("a description\r\n"), DosStamp{})});
    Bytes all = t.body;
    all.insert(all.end(), t.end_record.begin(), t.end_record.end());
    return all;
  }
  quelt::testing::TempDir dir;
  Bytes zip;
};

TEST_F(EndRecordFinderTest, FindsTheDirectoryAndTheOffsetFrameOfAPrefixedArchive) {
  Bytes stub(777, 'M');
  Bytes concatenated = stub;
  concatenated.insert(concatenated.end(), zip.begin(), zip.end());
  auto plain = Find(zip), shifted = Find(concatenated);
  ASSERT_TRUE(plain.archive && shifted.archive);
  EXPECT_EQ(plain.archive->frame_shift, 0u);
  EXPECT_EQ(shifted.archive->frame_shift, 777u);
  EXPECT_EQ(shifted.archive->directory_start, plain.archive->directory_start + 777);
  EXPECT_EQ(shifted.archive->end, concatenated.size());
  ASSERT_EQ(shifted.archive->records.size(), 2u);
  EXPECT_EQ(shifted.archive->records[0].name, "README.TXT");
  EXPECT_EQ(shifted.archive->records[1].name, "DATA.BIN");
}

TEST_F(EndRecordFinderTest, EveryCutOfAnUpdatesTailIsTheOldArchiveWithAnInterruptedUpdateAfterIt) {
  Bytes tail = TailOf(zip);
  // The writer puts the end record in after a hole for its signature, then
  // the signature: every state a killed writer can leave.
  const std::size_t end_at = tail.size() - 22;
  std::vector<Bytes> states;
  Bytes holed = tail;
  std::fill(holed.begin() + static_cast<std::ptrdiff_t>(end_at),
            holed.begin() + static_cast<std::ptrdiff_t>(end_at + 4), 0);
  for (std::size_t cut = 1; cut <= tail.size(); ++cut)
    states.emplace_back(holed.begin(), holed.begin() + static_cast<std::ptrdiff_t>(cut));
  for (std::size_t part = 1; part < 4; ++part) {
    states.push_back(holed);
    std::copy_n(tail.begin() + static_cast<std::ptrdiff_t>(end_at), part,
                states.back().begin() + static_cast<std::ptrdiff_t>(end_at));
  }
  for (const Bytes& state : states) {
    Bytes file = zip;
    file.insert(file.end(), state.begin(), state.end());
    auto found = Find(file);
    ASSERT_TRUE(found.archive) << state.size();
    EXPECT_EQ(found.archive->end, zip.size()) << state.size();
    EXPECT_TRUE(IsUnfinishedTail(*found.archive, zip.size(), file.size(), Over(file))) << state.size();
  }
  Bytes whole = zip;
  whole.insert(whole.end(), tail.begin(), tail.end());
  auto found = Find(whole);
  ASSERT_TRUE(found.archive);
  EXPECT_EQ(found.archive->end, whole.size());
  EXPECT_EQ(found.archive->records.size(), 3u);
}

TEST_F(EndRecordFinderTest, SomebodyElsesDataAfterTheEndIsNotTakenForAnInterruptedUpdate) {
  Bytes tail = TailOf(zip);
  auto found = Find(zip);
  ASSERT_TRUE(found.archive);
  std::vector<Bytes> trailers{ToBytes("a signature block"), Bytes(100, 0)};
  // A local header, then a directory that is not this archive's.
  Bytes other(tail.begin(), tail.end());
  auto cd = found.archive->directory;
  auto at = std::search(other.begin(), other.end(), cd.begin(), cd.begin() + 46);
  ASSERT_NE(at, other.end());
  at[20] ^= 0xFF;
  trailers.push_back(other);
  for (const Bytes& t : trailers) {
    Bytes file = zip;
    file.insert(file.end(), t.begin(), t.end());
    EXPECT_FALSE(IsUnfinishedTail(*found.archive, zip.size(), file.size(), Over(file)));
    auto f = Find(file);
    if (t == Bytes(100, 0)) {
      // NUL bytes are a transfer's padding: kept, and appended after.
      ASSERT_TRUE(f.archive);
      EXPECT_EQ(f.padding, 100u);
      EXPECT_EQ(f.append_at, file.size());
      EXPECT_EQ(f.unfinished_tail, 0u);
    } else if (t == other) {
      // Whole, its new end record is the archive's end.
      ASSERT_TRUE(f.archive);
      EXPECT_EQ(f.archive->end, file.size());
    } else {
      EXPECT_FALSE(f.archive);
      EXPECT_NE(f.problem.find("bytes of other data after its end record"), std::string::npos) << f.problem;
    }
  }
}

TEST_F(EndRecordFinderTest, NamesWhyBytesAreNoArchive) {
  EXPECT_EQ(Find({}).problem, "is empty, not a ZIP archive");
  EXPECT_EQ(Find(ToBytes("just text")).problem, "is not a ZIP archive");
  EXPECT_EQ(Find(Bytes(zip.begin(), zip.begin() + 100)).problem, "is truncated: it has no end record");
}

}  // namespace
}  // namespace quelt::pkzip
