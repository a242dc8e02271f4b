#pragma once
// The local header of every entry of an archive, read from the open file as
// cheaply as the page cache allows: headers already cached are read at once,
// one read call each (or one for several that lie close together), and only
// the rest are asked for all together and then read, so a cold file fetches
// them side by side rather than one after another.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/zip/end_record_finder.h"

namespace quelt::zip {

// Where an entry's local header lies in the file, and how much of it is
// read: the fixed part, as many bytes as its directory record's name has,
// and about as many as its extra fields (which may hold another name).
struct LocalHeaderSpan {
  std::uint64_t at = 0;
  std::size_t length = 0;
};
LocalHeaderSpan LocalHeaderSpanOf(const ArchiveLayout& archive, const DirectoryRecord& record);
// The same for a record of `name_length` and `extra_length` bytes of name
// and extra fields, its header at `local_header_offset`.
LocalHeaderSpan LocalHeaderSpanOf(const ArchiveLayout& archive, std::uint64_t local_header_offset,
                                  std::size_t name_length, std::size_t extra_length);

// Reads what the page cache holds of `n` bytes at `at` without waiting for
// the disk, as preadv2 with RWF_NOWAIT does: how many bytes were read (fewer
// where the rest is not cached), 0 at the file's end, or -1 with errno
// (EAGAIN: nothing there is cached).
using CachedRead = std::function<ssize_t(int fd, std::uint8_t* into, std::size_t n, std::uint64_t at)>;
ssize_t ReadCachedOnly(int fd, std::uint8_t* into, std::size_t n, std::uint64_t at);

class LocalHeaders {
 public:
  // The bytes at record `i`'s span: fewer only where the file ends (or a
  // read fails) before the span does.
  ByteView Of(std::size_t i) const { return ByteView(bytes_).subspan(starts_[i], lengths_[i]); }
  std::size_t size() const { return starts_.size(); }
  // How many read calls took them (several headers close together take one),
  // and how many of those calls found their bytes not cached.
  std::size_t reads() const { return reads_; }
  std::size_t misses() const { return misses_; }

 private:
  friend LocalHeaders ReadLocalHeaders(int fd, std::span<const LocalHeaderSpan> spans, const CachedRead& read_cached);
  Bytes bytes_;
  std::vector<std::size_t> starts_, lengths_;
  std::size_t reads_ = 0, misses_ = 0;
};

// Every record's local header span, in the order of archive.records; what is
// not cached (by `read_cached`) is read with plain reads.
LocalHeaders ReadLocalHeaders(int fd, const ArchiveLayout& archive, const CachedRead& read_cached = ReadCachedOnly);
// The same for any spans, in their order.
LocalHeaders ReadLocalHeaders(int fd, std::span<const LocalHeaderSpan> spans,
                              const CachedRead& read_cached = ReadCachedOnly);

}  // namespace quelt::zip
