// On a file system that shares blocks, a rewrite clones the kept data: the
// new archive's blocks are the old one's, and every reader reads it.
#include <fcntl.h>
#include <linux/fiemap.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "pkzip/zip_fixture.h"
#include "support/btrfs_image.h"

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;
namespace fs = std::filesystem;

// The physical blocks (of 4096 bytes) that hold the file's data.
std::set<std::uint64_t> PhysicalBlocks(const fs::path& path) {
  std::set<std::uint64_t> blocks;
  int fd = ::open(path.c_str(), O_RDONLY);
  // A file that cannot be opened gives an empty set, as a failed ioctl below does; the caller's
  // minimum block count turns either into a test failure.
  if (fd < 0) return blocks;
  ::fsync(fd);
  // The kernel writes the extent records straight after the fiemap header, so one buffer holds the
  // header and room for 512 of them. A file in more extents than that would be counted only in
  // part.
  std::vector<std::uint8_t> buf(sizeof(fiemap) + 512 * sizeof(fiemap_extent));
  auto* map = reinterpret_cast<fiemap*>(buf.data());
  map->fm_start = 0;
  map->fm_length = ~0ull;
  // Data still waiting to be written has no final place on disk, so it is flushed before the
  // extents are mapped.
  map->fm_flags = FIEMAP_FLAG_SYNC;
  map->fm_extent_count = 512;
  if (::ioctl(fd, FS_IOC_FIEMAP, map) == 0)
    for (unsigned i = 0; i < map->fm_mapped_extents; ++i)
      for (std::uint64_t b = 0; b < map->fm_extents[i].fe_length / 4096; ++b)
        blocks.insert(map->fm_extents[i].fe_physical / 4096 + b);
  ::close(fd);
  return blocks;
}

TEST(CloneOnBtrfs, ARewriteSharesTheKeptBlocksOfEveryRewriteLayout) {
  quelt::testing::TempDir dir;
  quelt::testing::BtrfsImage btrfs(dir.path(), 256);
  if (!btrfs.mounted()) GTEST_SKIP() << "no btrfs to test on: " << btrfs.why_not();
  const fs::path src = btrfs.path() / "src";
  fs::create_directories(src);
  std::string noise;
  // A fixed seed makes the same bytes on each run. The 1,048,576 rounds of 8 bytes give 8 MiB, or
  // 2048 blocks of 4096.
  std::uint64_t x = 88172645463325252ull;
  for (int i = 0; i < (8 << 20) / 8; ++i) {
    x ^= x << 13, x ^= x >> 7, x ^= x << 17;
    noise.append(reinterpret_cast<const char*>(&x), 8);
  }
  WriteBytes(src / "DATA.BIN", ToBytes(noise));
  WriteBytes(src / "FILE_ID.DIZ", ToBytes("the old description\r\n"));
  fs::create_directories(btrfs.path() / "new");
  const std::string text = "the new description\r\n";
  WriteBytes(btrfs.path() / "new/FILE_ID.DIZ", ToBytes(text));
  struct Case {
    const char* layout;
    const char* zip_args;
    std::size_t comment;
  };
  // The description first (7-Zip's case); behind a comment that hides the
  // end record from libarchive.
  const Case cases[] = {{"description first", "FILE_ID.DIZ DATA.BIN", 0},
                        {"long comment", "DATA.BIN FILE_ID.DIZ", 20000}};
  for (const Case& c : cases) {
    const fs::path archive = btrfs.path() / "A.ZIP";
    // Otherwise zip would update the previous case's archive and keep its entry order.
    fs::remove(archive);
    // Stored with -0, DATA.BIN takes its full 8 MiB in the archive; the order of the names sets
    // the order of the entries.
    std::system(
        ("cd " + Quote(src.string()) + " && zip -q -0 -X " + Quote(archive.string()) + " " + c.zip_args).c_str());
    if (c.comment > 0) {
      Bytes b = ReadBytes(archive);
      // Without a comment, the archive's last two bytes are the comment length, low byte first:
      // 20000 is 0x4E20, so 0x20 and then 0x4E.
      b[b.size() - 2] = static_cast<std::uint8_t>(c.comment);
      b[b.size() - 1] = static_cast<std::uint8_t>(c.comment >> 8);
      b.insert(b.end(), c.comment, 'c');
      WriteBytes(archive, b);
    }
    // Taken after the comment is added, since that writes the file anew and may move its blocks.
    const std::set<std::uint64_t> before = PhysicalBlocks(archive);
    ASSERT_GE(before.size(), 2000u) << c.layout;
    // Run from the directory with the new text, so the same entry name replaces the old
    // description.
    PkzipRun run = RunPkzip(btrfs.path() / "new", {"-a", archive.string(), "FILE_ID.DIZ"});
    ASSERT_EQ(run.status, 0) << run.output;
    const std::set<std::uint64_t> after = PhysicalBlocks(archive);
    std::size_t shared = 0;
    for (std::uint64_t b : after) shared += before.count(b);
    // All but the blocks at the entries' edges and the new tail.
    EXPECT_GE(shared + 8, before.size()) << c.layout << ": " << shared << " of " << before.size() << " shared";
    EXPECT_EQ(Capture("unzip -p " + Quote(archive.string()) + " FILE_ID.DIZ"), text) << c.layout;
    EXPECT_EQ(Capture("bsdtar -xOf " + Quote(archive.string()) + " FILE_ID.DIZ"), text) << c.layout;
    // Shared blocks alone do not show that the entry's offset still leads to its data.
    EXPECT_EQ(Capture("unzip -p " + Quote(archive.string()) + " DATA.BIN"), noise) << c.layout;
    for (Reader r : kReaders) EXPECT_NE(ReaderView(r, archive), "error") << ReaderName(r) << ", " << c.layout;
  }
}

}  // namespace
}  // namespace quelt::pkzip
