/*
 * Does positioned writes, flushes and range copies on open descriptors, and passes finished
 * replacements on to be put in place. A copy starts in the kernel, and whatever that leaves goes
 * through memory.
 */
#include "pkzip/archive_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/io/fd_io.h"

namespace quelt::pkzip {

int ArchiveWriter::Write(int fd, std::uint64_t offset, ByteView bytes) {
  return io::WriteAllAt(fd, offset, bytes.data(), bytes.size());
}

int ArchiveWriter::Flush(int fd) { return ::fdatasync(fd) == 0 ? 0 : errno; }

int ArchiveWriter::Copy(int from_fd, std::uint64_t from, int to_fd, std::uint64_t to, std::uint64_t length) {
  while (length > 0) {
    off_t in = static_cast<off_t>(from), out = static_cast<off_t>(to);
    // Explicit offsets leave both descriptors' own file positions unmoved; a short copy resumes
    // from the advanced counters.
    ssize_t n = ::copy_file_range(from_fd, &in, to_fd, &out,
                                  static_cast<std::size_t>(std::min<std::uint64_t>(length, 1 << 30)), 0);
    if (n < 0 && errno == EINTR) continue;
    // The errno is dropped here: a failure that persists, such as a full disk, comes back from the
    // loop below.
    if (n <= 0) break;  // not here, or the source ended: through memory below
    from += static_cast<std::uint64_t>(n);
    to += static_cast<std::uint64_t>(n);
    length -= static_cast<std::uint64_t>(n);
  }
  std::vector<std::uint8_t> piece;
  while (length > 0) {
    // With 2.5 MiB left, the pieces are 1, 1 and 0.5 MiB.
    piece.resize(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1 << 20)));
    std::size_t n = 0;
    if (int err = io::ReadAllAt(from_fd, from, piece.data(), piece.size(), n)) return err;
    if (n < piece.size()) return EIO;  // the archive is shorter than it was
    // An override of Write sees these bytes, but not those the kernel copied.
    if (int err = Write(to_fd, to, ByteView(piece))) return err;
    from += static_cast<std::uint64_t>(n);
    to += static_cast<std::uint64_t>(n);
    length -= static_cast<std::uint64_t>(n);
  }
  return 0;
}

int ArchiveWriter::Commit(io::Replacement& replacement) { return replacement.Commit(); }

int ArchiveWriter::CommitIfAbsent(io::Replacement& replacement) { return replacement.CommitIfAbsent(); }

}  // namespace quelt::pkzip
