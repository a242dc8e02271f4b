#include "pkzip/local_headers.h"

#include <fcntl.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <numeric>

#include "platform/io/fd_io.h"

namespace quelt::pkzip {
namespace {

// Headers with at most this much between them are read in one call: a call
// costs about as much as copying a page.
constexpr std::uint64_t kLargestGap = 4096;
// No one read takes more than this (a header with a long name may).
constexpr std::uint64_t kLargestRead = 64 << 10;
// After this many reads in a row that found nothing cached, the file counts
// as cold, or its file system as one that reads nothing without waiting:
// the rest are asked for together.
constexpr int kMissesBeforeCold = 4;
constexpr std::uint64_t kLastOffset = static_cast<std::uint64_t>(std::numeric_limits<off_t>::max());

// One read call's bytes: headers lying close together, in the file from
// `at` on, in the pool from `in_pool` on.
struct Piece {
  std::uint64_t at = 0;
  std::size_t length = 0;
  std::size_t in_pool = 0;
  std::size_t got = 0;
};

// Reads what the page cache holds of `n` bytes at `at`, without waiting for
// the disk: true when that is all of them, or all the file has there; `got`
// counts what was read.
bool ReadCached(int fd, std::uint64_t at, std::uint8_t* into, std::size_t n, std::size_t& got, int& error) {
  got = 0;
  error = 0;
  while (got < n) {
    struct iovec v {
      into + got, n - got
    };
    const ssize_t r = ::preadv2(fd, &v, 1, static_cast<off_t>(at + got), RWF_NOWAIT);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) error = errno;
    if (r <= 0) return r == 0;  // 0: the file's end
    got += static_cast<std::size_t>(r);
  }
  return true;
}

}  // namespace

LocalHeaderSpan LocalHeaderSpanOf(const ArchiveLayout& a, const DirectoryRecord& r) {
  return {r.local_header_offset + a.frame_shift, kLocalHeaderSize + r.name.size()};
}

LocalHeaders ReadLocalHeaders(int fd, const ArchiveLayout& a) {
  const std::size_t n = a.records.size();
  LocalHeaders h;
  h.starts_.assign(n, 0);
  h.lengths_.assign(n, 0);
  // In file order, which a directory usually has already.
  std::vector<std::size_t> order;
  const bool in_file_order = std::is_sorted(a.records.begin(), a.records.end(), [](const auto& x, const auto& y) {
    return x.local_header_offset < y.local_header_offset;
  });
  if (!in_file_order) {
    order.resize(n);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
      return a.records[x].local_header_offset < a.records[y].local_header_offset;
    });
  }
  auto nth = [&](std::size_t k) { return in_file_order ? k : order[k]; };

  // The pieces; each record's piece goes in its length's place meanwhile.
  constexpr std::size_t kNoPiece = std::numeric_limits<std::size_t>::max();
  std::vector<Piece> pieces;
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = nth(k);
    const LocalHeaderSpan s = LocalHeaderSpanOf(a, a.records[i]);
    h.lengths_[i] = kNoPiece;
    if (s.at > kLastOffset - s.length) continue;  // beyond any file's end: nothing to read
    const std::uint64_t end = s.at + s.length;
    if (!pieces.empty()) {
      Piece& p = pieces.back();
      const std::uint64_t p_end = p.at + p.length;
      if (s.at >= p.at && s.at <= p_end + kLargestGap && end - p.at <= kLargestRead) {
        p.length = static_cast<std::size_t>(std::max(end, p_end) - p.at);
        h.lengths_[i] = pieces.size() - 1;
        continue;
      }
    }
    pieces.push_back(Piece{s.at, s.length, 0, 0});
    h.lengths_[i] = pieces.size() - 1;
  }
  std::size_t pool = 0;
  for (Piece& p : pieces) {
    p.in_pool = pool;
    pool += p.length;
  }
  h.bytes_.resize(pool);
  h.reads_ = pieces.size();

  // What is cached is read at once; the rest is asked for all together, so
  // the disk fetches it side by side, and then read.
  std::vector<Piece*> missed;
  bool cached_reads = true;
  int misses_in_a_row = 0;
  for (Piece& p : pieces) {
    if (cached_reads) {
      int error = 0;
      if (ReadCached(fd, p.at, h.bytes_.data() + p.in_pool, p.length, p.got, error)) {
        misses_in_a_row = 0;
        continue;
      }
      if (p.got > 0)
        misses_in_a_row = 0;  // partly cached
      else if (error != EAGAIN || ++misses_in_a_row >= kMissesBeforeCold)
        cached_reads = false;  // not offered here (EOPNOTSUPP), or a cold file
    }
    missed.push_back(&p);
  }
  h.misses_ = missed.size();
  if (missed.size() > 1)
    for (const Piece* p : missed)
      ::posix_fadvise(fd, static_cast<off_t>(p->at + p->got), static_cast<off_t>(p->length - p->got),
                      POSIX_FADV_WILLNEED);
  for (Piece* p : missed) {
    // A read error reads as the file's end: what was read is all there is.
    std::size_t more = 0;
    io::ReadAllAt(fd, p->at + p->got, h.bytes_.data() + p->in_pool + p->got, p->length - p->got, more);
    p->got += more;
  }

  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t piece = h.lengths_[i];
    h.lengths_[i] = 0;
    if (piece == kNoPiece) continue;
    const Piece& p = pieces[piece];
    const LocalHeaderSpan s = LocalHeaderSpanOf(a, a.records[i]);
    const std::size_t into = static_cast<std::size_t>(s.at - p.at);
    h.starts_[i] = p.in_pool + into;
    h.lengths_[i] = p.got > into ? std::min(s.length, p.got - into) : 0;
  }
  return h;
}

}  // namespace quelt::pkzip
