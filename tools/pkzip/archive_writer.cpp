#include "pkzip/archive_writer.h"

#include <unistd.h>

#include <cerrno>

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

}  // namespace quelt::pkzip
