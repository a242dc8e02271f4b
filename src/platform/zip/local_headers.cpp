#include "platform/zip/local_headers.h"

#include <fcntl.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <numeric>

#include "platform/io/fd_io.h"

namespace quelt::zip {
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
// A local header's extra fields are often a few bytes longer than the
// central record's (a timestamp field holds more times there): read that
// much more, so their names are seen without a read of their own.
constexpr std::size_t kExtraSlack = 16;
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
bool ReadCached(const CachedRead& read_cached, int fd, std::uint64_t at, std::uint8_t* into, std::size_t n,
                std::size_t& got, int& error) {
  got = 0;
  error = 0;
  while (got < n) {
    const ssize_t r = read_cached(fd, into + got, n - got, at + got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) error = errno;
    if (r <= 0) return r == 0;  // 0: the file's end
    got += static_cast<std::size_t>(r);
  }
  return true;
}

constexpr std::size_t kNoPiece = std::numeric_limits<std::size_t>::max();

// The spans' indexes in the order they lie in the file, which a directory
// usually has already.
std::vector<std::size_t> FileOrder(std::span<const LocalHeaderSpan> spans) {
  std::vector<std::size_t> order(spans.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  auto earlier = [&](std::size_t x, std::size_t y) { return spans[x].at < spans[y].at; };
  if (!std::is_sorted(order.begin(), order.end(), earlier)) std::stable_sort(order.begin(), order.end(), earlier);
  return order;
}

// The read calls that take every span, and span i's call as `piece_of[i]`
// (kNoPiece for a span beyond any file's end), each laid out in a pool of
// `pool` bytes.
std::vector<Piece> PiecesOf(std::span<const LocalHeaderSpan> spans, std::vector<std::size_t>& piece_of,
                            std::size_t& pool) {
  std::vector<Piece> pieces;
  piece_of.assign(spans.size(), kNoPiece);
  for (std::size_t i : FileOrder(spans)) {
    const LocalHeaderSpan s = spans[i];
    if (s.at > kLastOffset - s.length) continue;
    const std::uint64_t end = s.at + s.length;
    Piece* last = pieces.empty() ? nullptr : &pieces.back();
    if (last != nullptr && s.at >= last->at && s.at <= last->at + last->length + kLargestGap &&
        end - last->at <= kLargestRead) {
      last->length = static_cast<std::size_t>(std::max<std::uint64_t>(end, last->at + last->length) - last->at);
    } else {
      pieces.push_back(Piece{s.at, s.length, 0, 0});
    }
    piece_of[i] = pieces.size() - 1;
  }
  pool = 0;
  for (Piece& p : pieces) {
    p.in_pool = pool;
    pool += p.length;
  }
  return pieces;
}

// Reads every piece into `pool`: what is cached at once, and the rest asked
// for all together, so the disk fetches it side by side, and then read. How
// many pieces were not (all) cached.
std::size_t ReadPieces(const CachedRead& read_cached, int fd, std::vector<Piece>& pieces, std::uint8_t* pool) {
  std::vector<Piece*> missed;
  bool cached_reads = true;
  int misses_in_a_row = 0;
  for (Piece& p : pieces) {
    int error = 0;
    if (cached_reads && ReadCached(read_cached, fd, p.at, pool + p.in_pool, p.length, p.got, error)) {
      misses_in_a_row = 0;
      continue;
    }
    if (p.got > 0)
      misses_in_a_row = 0;  // partly cached
    else if (cached_reads && (error != EAGAIN || ++misses_in_a_row >= kMissesBeforeCold))
      cached_reads = false;  // not offered here (EOPNOTSUPP), or a cold file
    missed.push_back(&p);
  }
  if (missed.size() > 1)
    for (const Piece* p : missed)
      ::posix_fadvise(fd, static_cast<off_t>(p->at + p->got), static_cast<off_t>(p->length - p->got),
                      POSIX_FADV_WILLNEED);
  for (Piece* p : missed) {
    // A read error reads as the file's end: what was read is all there is.
    std::size_t more = 0;
    io::ReadAllAt(fd, p->at + p->got, pool + p->in_pool + p->got, p->length - p->got, more);
    p->got += more;
  }
  return missed.size();
}

}  // namespace

ssize_t ReadCachedOnly(int fd, std::uint8_t* into, std::size_t n, std::uint64_t at) {
  struct iovec v {
    into, n
  };
  return ::preadv2(fd, &v, 1, static_cast<off_t>(at), RWF_NOWAIT);
}

LocalHeaderSpan LocalHeaderSpanOf(const ArchiveLayout& a, std::uint64_t local_header_offset, std::size_t name_length,
                                  std::size_t extra_length) {
  return {local_header_offset + a.frame_shift, kLocalHeaderSize + name_length + extra_length + kExtraSlack};
}

LocalHeaderSpan LocalHeaderSpanOf(const ArchiveLayout& a, const DirectoryRecord& r) {
  return LocalHeaderSpanOf(a, r.local_header_offset, r.name.size(), r.extra_length);
}

LocalHeaders ReadLocalHeaders(int fd, const ArchiveLayout& a, const CachedRead& read_cached) {
  std::vector<LocalHeaderSpan> spans;
  spans.reserve(a.records.size());
  for (const DirectoryRecord& r : a.records) spans.push_back(LocalHeaderSpanOf(a, r));
  return ReadLocalHeaders(fd, spans, read_cached);
}

LocalHeaders ReadLocalHeaders(int fd, std::span<const LocalHeaderSpan> spans, const CachedRead& read_cached) {
  LocalHeaders h;
  std::vector<std::size_t> piece_of;
  std::size_t pool = 0;
  std::vector<Piece> pieces = PiecesOf(spans, piece_of, pool);
  h.bytes_.resize(pool);
  h.reads_ = pieces.size();
  h.misses_ = ReadPieces(read_cached, fd, pieces, h.bytes_.data());
  h.starts_.assign(spans.size(), 0);
  h.lengths_.assign(spans.size(), 0);
  for (std::size_t i = 0; i < spans.size(); ++i) {
    if (piece_of[i] == kNoPiece) continue;
    const Piece& p = pieces[piece_of[i]];
    const LocalHeaderSpan s = spans[i];
    const std::size_t into = static_cast<std::size_t>(s.at - p.at);
    h.starts_[i] = p.in_pool + into;
    h.lengths_[i] = p.got > into ? std::min(s.length, p.got - into) : 0;
  }
  return h;
}

}  // namespace quelt::zip
