#include "pkzip/archive_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace quelt::pkzip {

int ArchiveWriter::Write(int fd, std::uint64_t offset, ByteView bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return ENOSPC;
    done += static_cast<std::size_t>(n);
  }
  return 0;
}

int ArchiveWriter::Flush(int fd) { return ::fdatasync(fd) == 0 ? 0 : errno; }

int ArchiveWriter::Copy(int from_fd, std::uint64_t from, int to_fd, std::uint64_t to, std::uint64_t length) {
  while (length > 0) {
    off_t in = static_cast<off_t>(from), out = static_cast<off_t>(to);
    ssize_t n = ::copy_file_range(from_fd, &in, to_fd, &out, static_cast<std::size_t>(std::min<std::uint64_t>(length, 1 << 30)), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // not here, or the source ended: through memory below
    from += static_cast<std::uint64_t>(n);
    to += static_cast<std::uint64_t>(n);
    length -= static_cast<std::uint64_t>(n);
  }
  std::vector<std::uint8_t> piece;
  while (length > 0) {
    piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1 << 20)));
    ssize_t n = ::pread(from_fd, piece.data(), piece.size(), static_cast<off_t>(from));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // the archive is shorter than it was
    if (int err = Write(to_fd, to, ByteView(piece).first(static_cast<std::size_t>(n)))) return err;
    from += static_cast<std::uint64_t>(n);
    to += static_cast<std::uint64_t>(n);
    length -= static_cast<std::uint64_t>(n);
  }
  return 0;
}

}  // namespace quelt::pkzip
