#include "platform/zip/end_record_finder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <unordered_map>

#include "platform/zip/archive_tail.h"
#include "platform/zip/file_window.h"
#include "platform/zip/signature_scan.h"

// The search for an archive's end, in the order it is best read:
//   1. the rule at its plainest: every position from the file's end back,
//      each end record there evaluated (FindArchiveEndAtEveryPosition);
//   2. the fast search, which gives the same answer block by block and
//      passes over, once an archive followed by somebody's data is found,
//      the blocks and the end records that could not change it;
//   3. what one end record is worth: its directory whole or not, and what
//      follows its comment;
//   4. the file as both read it: one FileWindow, and two memos that keep
//      the search linear in the file's size however many end records it
//      holds.
// The figures beside each shortcut are the search's medians in
// bench/pkzip_end_search_bench.cpp with the shortcut taken out.

namespace quelt::zip {
namespace {

constexpr std::size_t kScanChunk = 1 << 20;
constexpr std::size_t kBlock = FileWindow::kBlock;

enum class Verdict { NotAnEnd, DamagedEnd, Archive, Refused };

// An end record whose central directory is whole, before anything but its
// fixed fields is read: where its parts lie and how many records it has.
struct Candidate {
  std::uint64_t at = 0;   // the end record
  std::uint64_t end = 0;  // after its comment
  std::uint64_t directory_start = 0;
  std::uint64_t directory_end = 0;  // the Zip64 end record, or the end record
  std::uint64_t frame_shift = 0;
  std::uint16_t comment_length = 0;
  bool zip64 = false;
  std::uint64_t records = 0;  // in the directory, as walked
};

struct Evaluation {
  Verdict verdict = Verdict::NotAnEnd;
  Candidate candidate;
  const char* problem = "";  // a constant: built for every candidate, so no string
};

Evaluation Refuse(const char* why) { return Evaluation{Verdict::Refused, {}, why}; }
Evaluation Damaged() { return Evaluation{Verdict::DamagedEnd, {}, ""}; }

// Where a run of central-directory records that starts at a position ends:
// the first position after it that holds no whole record, and how many
// records it passed.
struct RunEnd {
  std::uint64_t at = 0;
  std::uint64_t records = 0;
};

// The file as the search reads it: the pieces near the search's position
// held in one window, and what was walked once remembered (see the memos'
// definitions below), so that no byte is looked at more than a few times
// however many end records the file holds.
class Search {
 public:
  Search(std::uint64_t size, const ReadInto& read_into, RecordList list = RecordList::Listed)
      : window(size, read_into), read(window.Reader()), list(list) {}
  FileWindow window;
  ReadAt read;
  RecordList list;

  // Where the run of central-directory records from `at` ends, and how many
  // it holds. A directory is whole exactly when the run from its start ends
  // at its end: records follow each other, so runs that meet go on as one.
  RunEnd RecordsFrom(std::uint64_t at);

  // How many bytes from `from` on are one padding byte repeated (0x1A or
  // NUL), up to the longest padding a transfer leaves (one more means
  // longer) and the file's end.
  std::uint64_t PaddingAt(std::uint64_t from) { return PaddingAt(from, window.From(from)); }
  // The same, given `near`: the bytes from `from` on, as far as they are
  // held in memory (at least one, or none beyond the file's end).
  std::uint64_t PaddingAt(std::uint64_t from, ByteView near);

  // Everything the archive of a candidate holds, read only for the one the
  // search settles on (or whose tail it must prove).
  std::optional<ArchiveLayout> Layout(const Candidate& c);

 private:
  std::uint64_t LongPaddingAt(std::uint64_t from);

  std::unordered_map<std::uint64_t, RunEnd> runs_;            // every 32nd record of each walk
  std::optional<std::pair<std::uint64_t, RunEnd>> last_run_;  // the last walk's start and end
  struct Padding {
    std::uint64_t end = 0;
    bool open = false;  // left at the cap: the run may go on
  };
  std::map<std::uint64_t, Padding> padding_;  // the long runs, by their start
};

template <std::size_t N>
bool ReadFixed(Search& s, std::uint64_t at, std::array<std::uint8_t, N>& out) {
  return s.window.Copy(at, N, out.data()) == N;
}

FoundArchive NoArchive(std::string problem) { return {std::nullopt, 0, 0, 0, std::move(problem)}; }

// What the search has learnt from the end records it has looked at.
struct SearchSoFar {
  // A file that starts with a local header which its directory can't list,
  // since its offsets count from further on, is an archive stored in the
  // first entry of another: that one was cut off.
  bool starts_with_entry = false;
  bool damaged_end_seen = false;
  std::optional<Candidate> followed_by_other_data;  // the last end record, when somebody's data follows it
};

// The steps of the rule both searches share, defined in section 3 below.
SearchSoFar StartSearch(Search& s);
std::optional<FoundArchive> Consider(std::uint64_t at, Search& s, const ReadAt& read, SearchSoFar& seen);
FoundArchive WhyNoArchive(std::uint64_t file_size, const SearchSoFar& seen);
inline bool MarkerNamesPosition(std::uint64_t at, Search& s);

}  // namespace

// 1. The rule at its plainest.

FoundArchive FindArchiveEndAtEveryPosition(std::uint64_t file_size, const ReadAt& read) {
  if (file_size == 0) return NoArchive("is empty, not a ZIP archive");
  const ReadInto read_into = CopyingInto(read);  // the window holds on to it
  Search s(file_size, read_into);
  SearchSoFar seen = StartSearch(s);
  for (std::uint64_t at = file_size; at-- > 0;) {
    std::array<std::uint8_t, 4> sig{};
    if (!ReadFixed(s, at, sig) || !HasSignature(sig, 0, kEndRecordSignature)) continue;
    if (auto f = Consider(at, s, read, seen)) return std::move(*f);
  }
  return WhyNoArchive(file_size, seen);
}

// 2. The fast search: the same positions, from the end back, found a block
// at a time by their signatures. Once an archive followed by somebody's data
// is found, the answer can change only at an end record that could be the
// file's last, and two skips pass over the rest.

namespace {

// The furthest past an end record's position that CouldEndTheFile looks
// for the file's end or a marker: the end of the longest comment, the
// longest padding after it, and the byte after that.
constexpr std::uint64_t kReach = kEndRecordSize + kMax16 + kLongestPadding;

// Skip 1, the block. Where a marker could start, as far as the search has
// walked back: the lowest place at or after `from` that holds a marker's
// first byte, kept with one memchr over each block. With it a block whose
// end records all lie too far from the file's end and from any such byte is
// passed over unread once an archive followed by somebody's data is found:
// none of them could end the file. It buys 5 to 6 times on the ten-times
// shapes, where most blocks lie far from the end.
class MarkerStarts {
 public:
  explicit MarkerStarts(std::uint64_t file_size) : from_(file_size), lowest_(file_size) {}
  // Takes in the bytes from `lo` on, of which `chunk` holds those from
  // `chunk_at` on (those not yet taken in lie in it, but for a file that
  // turned out shorter than its size).
  void TakeFrom(std::uint64_t lo, ByteView chunk, std::uint64_t chunk_at) {
    if (lo >= from_) return;
    if (lo < chunk_at || from_ - chunk_at > chunk.size()) {
      unknown_ = true;
    } else if (const void* q = std::memchr(chunk.data() + (lo - chunk_at), kTailMarkerName[0],
                                           static_cast<std::size_t>(from_ - lo))) {
      lowest_ = chunk_at + static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(q) - chunk.data());
    }
    from_ = lo;
  }
  // Whether no marker can start from where the bytes were taken in up to `hi`.
  bool NoneUpTo(std::uint64_t hi) const { return !unknown_ && lowest_ > hi; }

 private:
  std::uint64_t from_;
  std::uint64_t lowest_;  // the file's size: none
  bool unknown_ = false;
};

// Skip 2, the record. Whether the end record at `at` could be the file's
// archive: its comment ends the file, or is followed by padding or a marker
// of this archiver. Once an archive followed by somebody's data is found,
// only such a record can change the search's answer; the others in a block
// that skip 1 could not pass over are looked at only this far, their
// directories never walked. It buys 2 to 2.6 times. `chunk` holds the file
// from `chunk_at` on, as far as it goes.
bool CouldEndTheFile(std::uint64_t at, ByteView chunk, std::uint64_t chunk_at, Search& s) {
  const std::size_t in = static_cast<std::size_t>(at - chunk_at);
  std::array<std::uint8_t, 2> length{};
  if (in + kEndRecordSize <= chunk.size())
    std::copy_n(chunk.begin() + static_cast<std::ptrdiff_t>(in + 20), 2, length.begin());
  else if (!ReadFixed(s, at + 20, length))
    return false;
  const std::uint64_t end = at + kEndRecordSize + Get16(length, 0);
  if (end >= s.window.size()) return end == s.window.size();
  // What follows the comment, as far as memory holds it: looked at once for
  // its first byte, the padding and the first byte after the padding.
  const ByteView after =
      end - chunk_at < chunk.size() ? chunk.subspan(static_cast<std::size_t>(end - chunk_at)) : s.window.From(end);
  if (after.empty()) return false;
  if (after[0] != 0x00 && after[0] != 0x1A) return after[0] == kTailMarkerName[0] && MarkerNamesPosition(end, s);
  const std::uint64_t pad = s.PaddingAt(end, after);
  if (pad > kLongestPadding) return false;
  if (end + pad == s.window.size()) return true;
  if (pad < after.size() && after[static_cast<std::size_t>(pad)] != kTailMarkerName[0]) return false;
  return MarkerNamesPosition(end + pad, s);
}

FoundArchive FindArchiveEndWith(std::uint64_t file_size, const ReadAt& read, const ReadInto& read_into,
                                RecordList list) {
  if (file_size == 0) return NoArchive("is empty, not a ZIP archive");
  Search s(file_size, read_into, list);
  SearchSoFar seen = StartSearch(s);
  std::vector<std::uint32_t> places;  // of end records' signatures in a block
  MarkerStarts markers(file_size);
  // Block by block from the end: an archive's end record is found in its
  // last block, and the search reads no more than it looks at.
  for (std::uint64_t scan_end = file_size; scan_end > 0;) {
    const std::uint64_t start = (scan_end - 1) / kBlock * kBlock;
    // With the overlap, so a signature that starts near the block's end is
    // seen whole.
    const ByteView chunk = s.window.Scanned(start / kBlock);
    // An end record looks for a marker from after itself on.
    markers.TakeFrom(start + kEndRecordSize, chunk, start);
    // Skip 1, the block: none of its end records reaches the file's end or
    // a marker's first byte.
    const std::uint64_t furthest = scan_end - 1 + kReach;  // that this block's end records look at
    if (seen.followed_by_other_data && file_size > furthest && markers.NoneUpTo(furthest)) {
      scan_end = start;
      continue;
    }
    SignaturesBack(chunk, static_cast<std::size_t>(scan_end - start), kEndRecordSignature, places);
    for (const std::size_t i : places) {
      // Skip 2, the record: it can't end the file, so its directory is
      // never walked.
      if (seen.followed_by_other_data && !CouldEndTheFile(start + i, chunk, start, s)) continue;
      if (auto f = Consider(start + i, s, read, seen)) return std::move(*f);
    }
    scan_end = start;
  }
  return WhyNoArchive(file_size, seen);
}

}  // namespace

FoundArchive FindArchiveEnd(std::uint64_t file_size, const ReadAt& read) {
  return FindArchiveEndWith(file_size, read, CopyingInto(read), RecordList::Listed);
}

FoundArchive FindArchiveEnd(std::uint64_t file_size, const ReadAt& read, const ReadInto& read_into) {
  return FindArchiveEndWith(file_size, read, read_into, RecordList::Listed);
}

FoundArchive FindArchiveEnd(std::uint64_t file_size, const ReadAt& read, const ReadInto& read_into, RecordList list) {
  return FindArchiveEndWith(file_size, read, read_into, list);
}

std::optional<DirectoryRecord> DirectoryRecordAt(ByteView directory, std::size_t at) {
  auto r = ParseCentralRecord(directory.subspan(at));
  if (!r) return std::nullopt;
  DirectoryRecord d{at,
                    r->length,
                    std::move(r->name),
                    r->local_header_offset,
                    r->compressed_size,
                    r->flags,
                    r->zip64_sizes,
                    r->extra_length,
                    {}};
  if (!r->unicode_name.empty()) d.aliases.push_back(std::move(r->unicode_name));
  return d;
}

// 3. What one end record is worth.

namespace {

// Where the Zip64 end record of the end record at `end_at` lies, if any.
std::optional<std::pair<std::uint64_t, Zip64EndRecord>> FindZip64End(std::uint64_t locator_at, const Zip64Locator& loc,
                                                                     Search& s) {
  // Readers look right before the locator first (no extensible data), then
  // where the locator points.
  std::array<std::uint64_t, 2> places{locator_at >= kZip64EndRecordSize ? locator_at - kZip64EndRecordSize : ~0ull,
                                      loc.end_record_offset};
  for (std::uint64_t at : places) {
    // Written as differences: an offset or size from the file near 2^64
    // would wrap a sum round to a small number.
    if (at > locator_at || locator_at - at < kZip64EndRecordSize) continue;
    std::array<std::uint8_t, kZip64EndRecordSize> b{};
    if (!ReadFixed(s, at, b)) continue;
    auto r = ParseZip64EndRecord(b);
    if (r && r->record_size <= locator_at - at - 12) return std::make_pair(at, *r);
  }
  return std::nullopt;
}

// What an end record, or the Zip64 end record it leads to, says of its
// central directory.
struct DirectoryClaim {
  std::uint64_t entries = 0;
  std::uint64_t directory_size = 0;
  std::uint64_t directory_offset = 0;
  std::uint64_t directory_end = 0;  // the Zip64 end record, or the end record
  bool zip64 = false;
  bool multi_disk = false;
};

DirectoryClaim ClaimOf(const EndRecordFields& end, std::uint64_t at) {
  DirectoryClaim c;
  c.entries = end.entries;
  c.directory_size = end.directory_size;
  c.directory_offset = end.directory_offset;
  c.directory_end = at;
  c.multi_disk = end.disk != 0 || end.directory_disk != 0 || end.entries_on_disk != end.entries;
  return c;
}

// Whether a field of the end record holds the value that sends readers to
// the Zip64 end record.
bool AsksForZip64(const EndRecordFields& end) {
  return end.entries == kMax16 || end.entries_on_disk == kMax16 || end.directory_size == kMax32 ||
         end.directory_offset == kMax32 || end.disk == kMax16 || end.directory_disk == kMax16;
}

// An end record that closes the file is the archive's, so what it says is
// believed and the file refused; one inside other data is no end at all.
Evaluation RefuseIfItClosesTheFile(bool closes_file, const char* why) {
  if (closes_file) return Refuse(why);
  return {};
}

// Takes the Zip64 end record the locator before the end record at `at`
// leads to into `claim`. A verdict when the records settle one: a second
// disk, an encrypted directory, or a Zip64 record asked for and missing.
std::optional<Evaluation> TakeZip64Records(std::uint64_t at, const EndRecordFields& end, bool closes_file, Search& s,
                                           DirectoryClaim& claim) {
  std::array<std::uint8_t, kZip64LocatorSize> locator{};
  if (at < kZip64LocatorSize || !ReadFixed(s, at - kZip64LocatorSize, locator)) return std::nullopt;
  const std::uint64_t locator_at = at - kZip64LocatorSize;
  auto loc = ParseZip64Locator(locator);
  if (!loc) return std::nullopt;
  if (loc->disks > 1 || loc->end_record_disk != 0) return RefuseIfItClosesTheFile(closes_file, "spans several disks");
  auto z64 = FindZip64End(locator_at, *loc, s);
  if (!z64) {
    if (AsksForZip64(end)) return Damaged();
    return std::nullopt;
  }
  const Zip64EndRecord& r = z64->second;
  // Version 6.2 and a longer record carry the encryption of the central
  // directory.
  if (r.version_needed >= 62 && r.record_size > kZip64EndRecordSize - 12)
    return RefuseIfItClosesTheFile(closes_file, "has an encrypted central directory");
  claim.zip64 = true;
  claim.entries = r.entries;
  claim.directory_size = r.directory_size;
  claim.directory_offset = r.directory_offset;
  claim.directory_end = z64->first;
  claim.multi_disk = r.disk != 0 || r.directory_disk != 0 || r.entries_on_disk != r.entries;
  return std::nullopt;
}

// Whether the central directory the claim describes is there, whole, with
// as many records as it says: an archive then, a damaged end otherwise.
Evaluation CheckDirectory(std::uint64_t at, std::uint64_t end_of_record, std::uint16_t comment_length, bool closes_file,
                          const DirectoryClaim& claim, Search& s) {
  // The sizes and counts are checked against the file and against each
  // other before anything is read: every record is at least 46 bytes.
  if (claim.directory_size > claim.directory_end) return Damaged();
  if (claim.entries > claim.directory_size / kCentralRecordSize) return Damaged();
  const std::uint64_t directory_start = claim.directory_end - claim.directory_size;
  if (claim.directory_offset > directory_start) return Damaged();

  std::array<std::uint8_t, 4> first{};
  if (claim.directory_size >= 4 && ReadFixed(s, directory_start, first) &&
      HasSignature(first, 0, kArchiveExtraDataSignature))
    return RefuseIfItClosesTheFile(closes_file, "has an encrypted central directory");
  const RunEnd run = claim.directory_size == 0 ? RunEnd{directory_start, 0} : s.RecordsFrom(directory_start);
  if (run.at != claim.directory_end) return Damaged();
  // Without Zip64 records some writers let the 16-bit count wrap.
  const bool count_fits = claim.zip64 ? run.records == claim.entries : run.records % 65536 == claim.entries;
  if (!count_fits) return Damaged();
  Evaluation e;
  e.verdict = Verdict::Archive;
  e.candidate = Candidate{at,
                          end_of_record,
                          directory_start,
                          claim.directory_end,
                          directory_start - claim.directory_offset,
                          comment_length,
                          claim.zip64,
                          run.records};
  return e;
}

Evaluation Evaluate(std::uint64_t at, Search& s) {
  const std::uint64_t file_size = s.window.size();
  std::array<std::uint8_t, kEndRecordSize> head{};
  if (!ReadFixed(s, at, head)) return {};
  auto end = ParseEndRecordFields(head);
  if (!end) return {};
  const std::uint64_t end_of_record = at + kEndRecordSize + end->comment_length;
  if (end_of_record > file_size) return {};
  // An end record that closes the file is the archive's, so what it says of
  // disks is believed; one inside other data is only a candidate.
  const bool closes_file = end_of_record == file_size;

  DirectoryClaim claim = ClaimOf(*end, at);
  if (auto settled = TakeZip64Records(at, *end, closes_file, s, claim)) return *settled;
  if (claim.multi_disk) return RefuseIfItClosesTheFile(closes_file, "spans several disks");
  return CheckDirectory(at, end_of_record, end->comment_length, closes_file, claim, s);
}

// The 16 bytes at `at` against a marker's first 16 for that position.
[[gnu::noinline]] bool MarkerHeadAt(std::uint64_t at, Search& s) {
  std::array<std::uint8_t, 16> expected{};
  std::copy_n(kTailMarkerName, 8, expected.begin());
  for (int i = 0; i < 8; ++i) expected[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(at >> (8 * i));
  std::array<std::uint8_t, 16> head{};
  const std::size_t n = s.window.Copy(at, head.size(), head.data());
  return n > 0 && std::equal(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(n), expected.begin());
}
// Whether the marker's name and position, its first 16 bytes, are at `at`
// (as far as the file goes): checked before the marker's checksums, which
// need the whole directory.
inline bool MarkerNamesPosition(std::uint64_t at, Search& s) {
  // Ruled out by its first byte, as nearly every place is.
  std::uint8_t first = 0;
  if (s.window.Copy(at, 1, &first) == 0 || first != kTailMarkerName[0]) return false;
  return MarkerHeadAt(at, s);
}

enum class After { Nothing, Padding, UnfinishedTail, Foreign };

struct Trailer {
  After kind = After::Nothing;
  std::uint64_t padding = 0;
};

// Whether the file cut at `size` reads as the archive at `c`: an end record
// hidden in the comment could be the file's last once the tail is gone, and
// the cut would then leave another archive than the one the tail belongs to.
bool ReadsSameWithout(const Candidate& c, std::uint64_t size, const ReadAt& read) {
  ReadAt cut = [&read, size](std::uint64_t offset, std::size_t n) {
    if (offset >= size) return Bytes{};
    return read(offset, static_cast<std::size_t>(std::min<std::uint64_t>(n, size - offset)));
  };
  FoundArchive f = FindArchiveEnd(size, cut);
  return f.archive && f.unfinished_tail == 0 && f.archive->end_record_at == c.at &&
         f.archive->directory_start == c.directory_start;
}

Trailer WhatFollows(const Candidate& c, Search& s, const ReadAt& file) {
  const std::uint64_t file_size = s.window.size();
  if (c.end == file_size) return {};
  std::uint64_t pad = s.PaddingAt(c.end);
  if (pad > kLongestPadding) return {After::Foreign, 0};
  if (c.end + pad == file_size) return {After::Padding, pad};
  const std::uint64_t tail_at = c.end + pad;
  if (!MarkerNamesPosition(tail_at, s)) return {After::Foreign, 0};
  auto a = s.Layout(c);
  if (a && IsUnfinishedTail(*a, tail_at, file_size, s.read) && ReadsSameWithout(c, tail_at, file))
    return {After::UnfinishedTail, pad};
  return {After::Foreign, 0};
}

// The archive the search settles on at an end record whose directory is
// whole, or nothing and the search goes on: when somebody's data follows it
// (the last such record is remembered in `followed_by_other_data`) or the
// file changed under the search.
std::optional<FoundArchive> SettleOn(const Candidate& c, bool starts_with_entry, Search& s, const ReadAt& read,
                                     std::optional<Candidate>& followed_by_other_data) {
  // An end record that is not the file's last may belong to an archive
  // stored inside an entry: only padding or an interrupted run of this
  // archiver may follow the archive's own.
  const Trailer t = starts_with_entry && c.frame_shift > 0 ? Trailer{After::Foreign, 0} : WhatFollows(c, s, read);
  if (t.kind == After::Foreign) {
    if (!followed_by_other_data) followed_by_other_data = c;
    return std::nullopt;
  }
  auto layout = s.Layout(c);
  if (!layout) return std::nullopt;
  FoundArchive f;
  f.padding = t.padding;
  f.append_at = c.end + t.padding;
  f.unfinished_tail = t.kind == After::UnfinishedTail ? s.window.size() - f.append_at : 0;
  f.archive = std::move(layout);
  return f;
}

SearchSoFar StartSearch(Search& s) {
  SearchSoFar seen;
  seen.starts_with_entry = HasSignature(s.read(0, 4), 0, kLocalHeaderSignature);
  return seen;
}

// The end record's signature at `at`, evaluated: the search's answer when
// it settles one (an archive, or a refusal), else what it learnt noted.
std::optional<FoundArchive> Consider(std::uint64_t at, Search& s, const ReadAt& read, SearchSoFar& seen) {
  Evaluation e = Evaluate(at, s);
  switch (e.verdict) {
    case Verdict::Archive: return SettleOn(e.candidate, seen.starts_with_entry, s, read, seen.followed_by_other_data);
    case Verdict::Refused: return NoArchive(e.problem);
    case Verdict::DamagedEnd: seen.damaged_end_seen = true; break;
    case Verdict::NotAnEnd: break;
  }
  return std::nullopt;
}

// Why a file whose every end record was looked at holds no archive.
FoundArchive WhyNoArchive(std::uint64_t file_size, const SearchSoFar& seen) {
  const bool starts_with_entry = seen.starts_with_entry;
  if (seen.followed_by_other_data) {
    const Candidate& a = *seen.followed_by_other_data;
    // An archive stored inside a truncated one starts after the outer
    // archive's first local header.
    if (starts_with_entry && a.frame_shift > 0)
      return NoArchive("is truncated or damaged: its own end record is missing (the last one in it, at byte " +
                       std::to_string(a.at) + ", belongs to an archive stored inside it)");
    return NoArchive("has " + std::to_string(file_size - a.end) + (file_size - a.end == 1 ? " byte" : " bytes") +
                     " of other data after its end record (at byte " + std::to_string(a.at) + ")");
  }
  if (seen.damaged_end_seen) return NoArchive("is truncated or damaged: its central directory is incomplete");
  if (starts_with_entry) return NoArchive("is truncated: it has no end record");
  return NoArchive("is not a ZIP archive");
}

// 4. The file as the searches read it, and its two memos.

std::optional<ArchiveLayout> Search::Layout(const Candidate& c) {
  ArchiveLayout a;
  a.end = c.end;
  a.end_record_at = c.at;
  a.directory_start = c.directory_start;
  a.frame_shift = c.frame_shift;
  a.zip64 = c.zip64;
  a.comment = read(c.at + kEndRecordSize, c.comment_length);
  a.end_records = read(c.directory_end, static_cast<std::size_t>(c.end - c.directory_end));
  const std::uint64_t size = c.directory_end - c.directory_start;
  // Room for all of it at once: a directory of 100,000 records would
  // otherwise be moved a dozen times as it grows.
  a.directory.reserve(static_cast<std::size_t>(size));
  if (list == RecordList::Listed) a.records.reserve(static_cast<std::size_t>(c.records));
  for (std::uint64_t got = 0; got < size;) {
    Bytes more =
        read(c.directory_start + got, static_cast<std::size_t>(std::min<std::uint64_t>(size - got, kScanChunk)));
    if (more.empty()) return std::nullopt;
    a.directory.insert(a.directory.end(), more.begin(), more.end());
    got += more.size();
  }
  for (std::size_t pos = 0; list == RecordList::Unlisted && pos < a.directory.size();) {
    const auto r = ViewCentralRecord(ByteView(a.directory).subspan(pos));
    if (!r) return std::nullopt;
    pos += r->length;
  }
  for (std::size_t pos = 0; list == RecordList::Listed && pos < a.directory.size();) {
    auto r = DirectoryRecordAt(a.directory, pos);
    if (!r) return std::nullopt;  // the file changed under the search
    pos += r->length;
    a.records.push_back(std::move(*r));
  }
  if (a.comment.size() != c.comment_length) return std::nullopt;
  return a;
}

// Memo 1, the record runs: each walk along central-directory records notes
// every 32nd record it passes with where its run ends, and a later walk
// that meets a noted record stops there, within 32 records. End records by
// the thousand that each name a directory somewhere in one long run of
// records would otherwise walk it each to its end: without the memo the
// search is quadratic (records+ends would walk its 22,000 records once for
// each of its 10,000 end records).
RunEnd Search::RecordsFrom(std::uint64_t at) {
  // End records in a row often name one directory start: the last answer is
  // given again without a lookup, which takes a sixth off records+ends and
  // zeros+ends.
  if (last_run_ && last_run_->first == at) return last_run_->second;
  // Every 32nd record of the walk, and how many records came before it.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> marks;
  std::uint64_t walked = 0;
  RunEnd base{at, 0};
  for (std::uint64_t x = at;;) {
    if (auto m = runs_.find(x); m != runs_.end()) {
      base = m->second;
      break;
    }
    std::array<std::uint8_t, kCentralRecordSize> copy{};
    ByteView h = window.From(x);
    if (h.size() < copy.size()) h = ByteView(copy.data(), window.Copy(x, copy.size(), copy.data()));
    if (h.size() < copy.size() || !HasSignature(h, 0, kCentralRecordSignature)) {
      base = {x, 0};
      break;
    }
    const std::uint64_t length = kCentralRecordSize + Get16(h, 28) + Get16(h, 30) + Get16(h, 32);
    if (length > window.size() - x) {
      base = {x, 0};
      break;
    }
    if (walked % 32 == 0) marks.emplace_back(x, walked);
    ++walked;
    x += length;
  }
  for (const auto& [x, before] : marks) runs_[x] = RunEnd{base.at, base.records + walked - before};
  const RunEnd run{base.at, base.records + walked};
  last_run_ = std::make_pair(at, run);
  return run;
}

// Memo 2, the padding runs. Most runs of padding bytes are short and seen to
// their end in the bytes the window holds; a long one (many end records in
// a row before a stretch of NULs, each asking what follows its comment) is
// walked once up to the longest padding and remembered by its start, and a
// walk that meets a remembered run goes on from its end. It buys 2 to 4
// times where the end records share their padding (commented-ends).
inline std::uint64_t Search::PaddingAt(std::uint64_t from, ByteView near) {
  // Most runs are short: seen to their end in the bytes held in memory,
  // they need no lookup.
  if (near.empty() || (near[0] != 0x1A && near[0] != 0x00)) return 0;
  const std::size_t n = std::min<std::size_t>(near.size(), 64);
  std::size_t same = 1;
  while (same < n && near[same] == near[0]) ++same;
  if (same < n) return same;
  return LongPaddingAt(from);
}

std::uint64_t Search::LongPaddingAt(std::uint64_t from) {
  ByteView first = window.From(from);
  if (first.empty() || (first[0] != 0x1A && first[0] != 0x00)) return 0;
  const std::uint8_t pad = first[0];
  const std::uint64_t cap = from + kLongestPadding + 1;
  std::uint64_t start = from, pos = from;
  bool open = true;
  auto known = padding_.upper_bound(from);
  if (known != padding_.begin() && std::prev(known)->second.end > from) {
    --known;
    if (!known->second.open || known->second.end >= cap) return std::min(known->second.end, cap) - from;
    start = known->first;
    pos = known->second.end;
  } else {
    known = padding_.end();
  }
  while (open && pos < cap) {
    auto next = padding_.lower_bound(pos);
    if (next != padding_.end() && next->first == pos) {
      // A run seen before goes on from here.
      pos = next->second.end;
      open = next->second.open;
      padding_.erase(next);
      continue;
    }
    const std::uint64_t limit = next == padding_.end() ? cap : std::min(cap, next->first);
    ByteView b = window.From(pos);
    if (b.empty()) {
      open = false;
      break;
    }
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(b.size(), limit - pos));
    std::size_t same = 0;
    while (same < n && b[same] == pad) ++same;
    pos += same;
    if (same < n) open = false;
  }
  // A short run costs no more to scan again than to look up.
  if (known == padding_.end() && open == false && pos - start < 64) return pos - from;
  if (known != padding_.end()) padding_.erase(known);
  padding_[start] = Padding{pos, open};
  return std::min(pos, cap) - from;
}

}  // namespace
}  // namespace quelt::zip
