#pragma once
// The archive's writes and flushes go through this, so a test can make one
// of them fail (a full disk), end the process at any byte (a kill) or keep
// only what was flushed (a power loss).
#include <cstdint>

#include "pkzip/zip_reading.h"
#include "platform/io/durable_replace.h"

namespace quelt::pkzip {

class ArchiveWriter {
 public:
  virtual ~ArchiveWriter() = default;
  // Writes all of `bytes` at `offset` of the open file: 0, or an errno value.
  virtual int Write(int fd, std::uint64_t offset, ByteView bytes);
  // Puts the file's data and size on the disk: 0, or an errno value.
  virtual int Flush(int fd);
  // Copies `length` bytes of `from_fd` at `from` to `to_fd` at `to`, inside
  // the kernel where the file system can: 0, or an errno value.
  virtual int Copy(int from_fd, std::uint64_t from, int to_fd, std::uint64_t to, std::uint64_t length);
  // Puts a rewritten or new archive in place (io::Replacement's Commit and
  // CommitIfAbsent): 0, or an errno value.
  virtual int Commit(io::Replacement& replacement);
  virtual int CommitIfAbsent(io::Replacement& replacement);
};

}  // namespace quelt::pkzip
