#include "pkzip/block_copy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

namespace quelt::pkzip {
namespace {

#ifndef XFS_SUPER_MAGIC
constexpr long kXfsMagic = 0x58465342;
#else
constexpr long kXfsMagic = XFS_SUPER_MAGIC;
#endif

// Clones what it can of a range whose offsets agree modulo the block: its
// aligned middle. Whatever was not cloned is left to the copy: `r` is
// narrowed to the bytes before the clone, and `after` gets those after it.
bool CloneMiddle(int from_fd, int to_fd, CopyRange& r, CopyRange& after) {
  after = {};
  if (r.from % kCloneBlock != r.to % kCloneBlock) return false;
  const std::uint64_t head = (kCloneBlock - r.from % kCloneBlock) % kCloneBlock;
  if (r.length < head + kCloneBlock) return false;
  const std::uint64_t middle = (r.length - head) / kCloneBlock * kCloneBlock;
  file_clone_range clone{};
  clone.src_fd = from_fd;
  clone.src_offset = r.from + head;
  clone.src_length = middle;
  clone.dest_offset = r.to + head;
  if (::ioctl(to_fd, FICLONERANGE, &clone) != 0) return false;
  after = CopyRange{r.from + head + middle, r.to + head + middle, r.length - head - middle};
  r.length = head;
  return true;
}

// Copies a range through the writer, its holes left out.
int CopyData(int from_fd, int to_fd, const CopyRange& r, ArchiveWriter& w) {
  std::uint64_t pos = r.from;
  const std::uint64_t end = r.from + r.length;
  while (pos < end) {
    off_t data = ::lseek(from_fd, static_cast<off_t>(pos), SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) return 0;    // only a hole is left
      data = static_cast<off_t>(pos);  // no hole search here: copy it all
    }
    const std::uint64_t data_at = std::min<std::uint64_t>(static_cast<std::uint64_t>(data), end);
    if (data_at >= end) return 0;
    off_t hole = ::lseek(from_fd, static_cast<off_t>(data_at), SEEK_HOLE);
    const std::uint64_t data_end =
        hole < 0 ? end
                 : std::min<std::uint64_t>(std::max<std::uint64_t>(static_cast<std::uint64_t>(hole), data_at + 1), end);
    if (int err = w.Copy(from_fd, data_at, to_fd, r.to + (data_at - r.from), data_end - data_at)) return err;
    pos = data_end;
  }
  return 0;
}

}  // namespace

bool SharesBlocks(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  return fs.f_type == static_cast<decltype(fs.f_type)>(BTRFS_SUPER_MAGIC) ||
         fs.f_type == static_cast<decltype(fs.f_type)>(kXfsMagic);
}

int CopyRanges(int from_fd, int to_fd, std::span<const CopyRange> ranges, ArchiveWriter& w) {
  const bool clones = SharesBlocks(to_fd);
  for (CopyRange r : ranges) {
    CopyRange after;
    if (clones && CloneMiddle(from_fd, to_fd, r, after)) {
      if (int err = CopyData(from_fd, to_fd, r, w)) return err;
      if (int err = CopyData(from_fd, to_fd, after, w)) return err;
      continue;
    }
    if (int err = CopyData(from_fd, to_fd, r, w)) return err;
  }
  return 0;
}

}  // namespace quelt::pkzip
