#include "pkzip/end_record_finder.h"

#include "pkzip/archive_tail.h"

#include <algorithm>
#include <array>

namespace quelt::pkzip {
namespace {

constexpr std::size_t kScanChunk = 1 << 20;

enum class Verdict { NotAnEnd, DamagedEnd, Archive, Refused };

struct Evaluation {
  Verdict verdict = Verdict::NotAnEnd;
  ArchiveLayout layout;
  std::string problem;
};

Evaluation Refuse(std::string why) { return Evaluation{Verdict::Refused, {}, std::move(why)}; }

// Where the Zip64 end record of the end record at `end_at` lies, if any.
std::optional<std::pair<std::uint64_t, Zip64EndRecord>> FindZip64End(std::uint64_t locator_at, const Zip64Locator& loc,
                                                                     const ReadAt& read) {
  // Readers look right before the locator first (no extensible data), then
  // where the locator points.
  std::array<std::uint64_t, 2> places{locator_at >= kZip64EndRecordSize ? locator_at - kZip64EndRecordSize : ~0ull,
                                      loc.end_record_offset};
  for (std::uint64_t at : places) {
    // Written as differences: an offset or size from the file near 2^64
    // would wrap a sum round to a small number.
    if (at > locator_at || locator_at - at < kZip64EndRecordSize) continue;
    Bytes b = read(at, kZip64EndRecordSize);
    auto r = ParseZip64EndRecord(b);
    if (r && r->record_size <= locator_at - at - 12) return std::make_pair(at, *r);
  }
  return std::nullopt;
}

// Reads the directory a piece at a time, each record checked as it comes,
// so that a size that a damaged end record makes up costs no more than the
// bytes up to the first record that is not one.
bool ReadDirectory(ArchiveLayout& a, std::uint64_t directory_size, const ReadAt& read) {
  auto have_up_to = [&](std::uint64_t need) {
    need = std::min(need, directory_size);
    while (a.directory.size() < need) {
      std::uint64_t want = std::min<std::uint64_t>(std::max<std::uint64_t>(need - a.directory.size(), kScanChunk),
                                                   directory_size - a.directory.size());
      Bytes more = read(a.directory_start + a.directory.size(), static_cast<std::size_t>(want));
      if (more.empty()) return false;
      a.directory.insert(a.directory.end(), more.begin(), more.end());
    }
    return true;
  };
  if (directory_size > 0 && !have_up_to(4)) return false;
  if (HasSignature(a.directory, 0, kArchiveExtraDataSignature)) return have_up_to(directory_size);
  std::size_t pos = 0;
  while (pos < directory_size) {
    // A record that would not fit in the directory is damage, not a record:
    // what is read for it stops at the directory's end.
    if (directory_size - pos < kCentralRecordSize) return false;
    if (!have_up_to(pos + kCentralRecordSize) || !HasSignature(a.directory, pos, kCentralRecordSignature)) return false;
    ByteView head = ByteView(a.directory).subspan(pos);
    std::uint64_t length = kCentralRecordSize + Get16(head, 28) + Get16(head, 30) + Get16(head, 32);
    if (pos + length > directory_size || !have_up_to(pos + length)) return false;
    auto r = ParseCentralRecord(ByteView(a.directory).subspan(pos));
    if (!r) return false;
    a.records.push_back(
        DirectoryRecord{pos, r->length, r->name, r->local_header_offset, r->compressed_size, r->flags, r->zip64_sizes});
    pos += r->length;
  }
  return a.directory.size() == directory_size;
}

Evaluation Evaluate(std::uint64_t at, std::uint64_t file_size, const ReadAt& read) {
  Bytes head = read(at, kEndRecordSize);
  auto end = ParseEndRecord(head);
  if (!end) return {};
  std::uint64_t end_of_record = at + kEndRecordSize + end->comment_length;
  if (end_of_record > file_size) return {};
  if (end->comment_length > 0) end = ParseEndRecord(read(at, kEndRecordSize + end->comment_length));
  if (!end || end->comment.size() != end->comment_length) return {};
  // An end record that closes the file is the archive's, so what it says of
  // disks is believed; one inside other data is only a candidate.
  bool closes_file = end_of_record == file_size;

  std::uint64_t entries = end->entries;
  std::uint64_t directory_size = end->directory_size;
  std::uint64_t directory_offset = end->directory_offset;
  std::uint64_t directory_end = at;
  bool zip64 = false;
  bool multi_disk = end->disk != 0 || end->directory_disk != 0 || end->entries_on_disk != end->entries;
  bool asks_zip64 = end->entries == kMax16 || end->entries_on_disk == kMax16 || end->directory_size == kMax32 ||
                    end->directory_offset == kMax32 || end->disk == kMax16 || end->directory_disk == kMax16;

  if (at >= kZip64LocatorSize) {
    std::uint64_t locator_at = at - kZip64LocatorSize;
    if (auto loc = ParseZip64Locator(read(locator_at, kZip64LocatorSize))) {
      if (loc->disks > 1 || loc->end_record_disk != 0) {
        if (closes_file) return Refuse("spans several disks");
        return {};
      }
      if (auto z64 = FindZip64End(locator_at, *loc, read)) {
        const Zip64EndRecord& r = z64->second;
        // Version 6.2 and a longer record carry the encryption of the
        // central directory.
        if (r.version_needed >= 62 && r.record_size > kZip64EndRecordSize - 12) {
          if (closes_file) return Refuse("has an encrypted central directory");
          return {};
        }
        zip64 = true;
        entries = r.entries;
        directory_size = r.directory_size;
        directory_offset = r.directory_offset;
        directory_end = z64->first;
        multi_disk = r.disk != 0 || r.directory_disk != 0 || r.entries_on_disk != r.entries;
      } else if (asks_zip64) {
        return Evaluation{Verdict::DamagedEnd, {}, {}};
      }
    }
  }
  if (multi_disk) {
    if (closes_file) return Refuse("spans several disks");
    return {};
  }
  // The sizes and counts are checked against the file and against each
  // other before anything is read: every record is at least 46 bytes.
  if (directory_size > directory_end) return Evaluation{Verdict::DamagedEnd, {}, {}};
  if (entries > directory_size / kCentralRecordSize) return Evaluation{Verdict::DamagedEnd, {}, {}};
  std::uint64_t directory_start = directory_end - directory_size;
  if (directory_offset > directory_start) return Evaluation{Verdict::DamagedEnd, {}, {}};

  Evaluation e;
  ArchiveLayout& a = e.layout;
  a.end = end_of_record;
  a.end_record_at = at;
  a.directory_start = directory_start;
  a.frame_shift = directory_start - directory_offset;
  a.zip64 = zip64;
  a.comment = end->comment;
  a.end_records = read(directory_end, static_cast<std::size_t>(end_of_record - directory_end));
  if (!ReadDirectory(a, directory_size, read)) return Evaluation{Verdict::DamagedEnd, {}, {}};
  if (HasSignature(a.directory, 0, kArchiveExtraDataSignature)) {
    if (closes_file) return Refuse("has an encrypted central directory");
    return {};
  }
  // Without Zip64 records some writers let the 16-bit count wrap.
  bool count_fits = zip64 ? a.records.size() == entries : a.records.size() % 65536 == entries;
  if (!count_fits) return Evaluation{Verdict::DamagedEnd, {}, {}};
  e.verdict = Verdict::Archive;
  return e;
}

// The four bytes at a signature's place while it is written: a part of it,
// then zeros.
bool IsSignatureBeingWritten(ByteView b, std::uint32_t signature) {
  Bytes sig;
  Put32(sig, signature);
  std::size_t n = std::min<std::size_t>(4, b.size()), i = 0;
  while (i < n && b[i] == sig[i]) ++i;
  while (i < n && b[i] == 0) ++i;
  return i == n;
}

// How many bytes from `from` on are one padding byte repeated (0x1A or NUL),
// up to the longest padding a transfer leaves and the file's end.
std::uint64_t PaddingAt(std::uint64_t from, std::uint64_t file_size, const ReadAt& read) {
  Bytes b = read(from, static_cast<std::size_t>(std::min(kLongestPadding + 1, file_size - from)));
  if (b.empty() || (b[0] != 0x1A && b[0] != 0x00)) return 0;
  std::size_t n = 0;
  while (n < b.size() && b[n] == b[0]) ++n;
  return n;
}

enum class After { Nothing, Padding, UnfinishedTail, Foreign };

struct Trailer {
  After kind = After::Nothing;
  std::uint64_t padding = 0;
};

// Whether the file cut at `size` reads as archive `a`: an end record hidden
// in the comment could be the file's last once the tail is gone, and the
// cut would then leave another archive than the one the tail belongs to.
bool ReadsSameWithout(const ArchiveLayout& a, std::uint64_t size, const ReadAt& read) {
  ReadAt cut = [&read, size](std::uint64_t offset, std::size_t n) {
    if (offset >= size) return Bytes{};
    return read(offset, static_cast<std::size_t>(std::min<std::uint64_t>(n, size - offset)));
  };
  FoundArchive f = FindArchiveEnd(size, cut);
  return f.archive && f.unfinished_tail == 0 && f.archive->end_record_at == a.end_record_at &&
         f.archive->directory_start == a.directory_start;
}

Trailer WhatFollows(const ArchiveLayout& a, std::uint64_t file_size, const ReadAt& read) {
  if (a.end == file_size) return {};
  std::uint64_t pad = PaddingAt(a.end, file_size, read);
  if (pad > kLongestPadding) return {After::Foreign, 0};
  if (a.end + pad == file_size) return {After::Padding, pad};
  if (IsUnfinishedTail(a, a.end + pad, file_size, read) && ReadsSameWithout(a, a.end + pad, read))
    return {After::UnfinishedTail, pad};
  return {After::Foreign, 0};
}

}  // namespace

FoundArchive FindArchiveEnd(std::uint64_t file_size, const ReadAt& read) {
  if (file_size == 0) return {std::nullopt, 0, 0, 0, "is empty, not a ZIP archive"};
  bool damaged_end_seen = false;
  // A file that starts with a local header which its directory can't list,
  // since its offsets count from further on, is an archive stored in the
  // first entry of another: that one was cut off.
  const bool starts_with_entry = HasSignature(read(0, 4), 0, kLocalHeaderSignature);
  std::optional<ArchiveLayout> followed_by_other_data;  // the last end record, when somebody's data follows it
  std::uint64_t scan_end = file_size;                   // candidates start before this
  while (scan_end > 0) {
    std::uint64_t start = scan_end > kScanChunk ? scan_end - kScanChunk : 0;
    // Three bytes more, so a signature that starts near the chunk's end is seen whole.
    Bytes chunk =
        read(start, static_cast<std::size_t>(std::min<std::uint64_t>(scan_end - start + 3, file_size - start)));
    for (std::size_t i = std::min(static_cast<std::size_t>(scan_end - start), chunk.size()); i-- > 0;) {
      if (chunk[i] != 'P' || !HasSignature(chunk, i, kEndRecordSignature)) continue;
      Evaluation e = Evaluate(start + i, file_size, read);
      switch (e.verdict) {
        case Verdict::Archive: {
          // An end record that is not the file's last may belong to an
          // archive stored inside an entry: only padding or an interrupted
          // run of this archiver may follow the archive's own.
          Trailer t = starts_with_entry && e.layout.frame_shift > 0 ? Trailer{After::Foreign, 0}
                                                                    : WhatFollows(e.layout, file_size, read);
          if (t.kind == After::Foreign) {
            if (!followed_by_other_data) followed_by_other_data = std::move(e.layout);
            break;
          }
          FoundArchive f;
          f.padding = t.padding;
          f.append_at = e.layout.end + t.padding;
          f.unfinished_tail = t.kind == After::UnfinishedTail ? file_size - f.append_at : 0;
          f.archive = std::move(e.layout);
          return f;
        }
        case Verdict::Refused: return {std::nullopt, 0, 0, 0, e.problem};
        case Verdict::DamagedEnd: damaged_end_seen = true; break;
        case Verdict::NotAnEnd: break;
      }
    }
    scan_end = start;
  }
  if (followed_by_other_data) {
    const ArchiveLayout& a = *followed_by_other_data;
    // An archive stored inside a truncated one starts after the outer
    // archive's first local header.
    if (starts_with_entry && a.frame_shift > 0)
      return {std::nullopt, 0, 0, 0,
              "is truncated or damaged: its own end record is missing (the last one in it, at byte " +
                  std::to_string(a.end_record_at) + ", belongs to an archive stored inside it)"};
    return {std::nullopt, 0, 0, 0,
            "has " + std::to_string(file_size - a.end) + (file_size - a.end == 1 ? " byte" : " bytes") +
                " of other data after its end record (at byte " + std::to_string(a.end_record_at) + ")"};
  }
  if (damaged_end_seen) return {std::nullopt, 0, 0, 0, "is truncated or damaged: its central directory is incomplete"};
  if (starts_with_entry) return {std::nullopt, 0, 0, 0, "is truncated: it has no end record"};
  return {std::nullopt, 0, 0, 0, "is not a ZIP archive"};
}

bool IsUnfinishedTail(const ArchiveLayout& a, std::uint64_t start, std::uint64_t file_size, const ReadAt& read) {
  if (start >= file_size) return false;
  // The marker first, as far as the killed run wrote it.
  const Bytes marker = TailMarker(a, start);
  Bytes head = read(start, marker.size());
  if (head.empty() || !std::equal(head.begin(), head.end(), marker.begin())) return false;
  if (head.size() < marker.size()) return start + head.size() == file_size;
  // Then the new local entries, each header as this archiver writes it.
  std::vector<NewEntry> entries;
  std::uint64_t pos = start + marker.size();
  while (pos < file_size) {
    Bytes h = read(pos, kLocalHeaderSize);
    if (!HasSignature(h, 0, kLocalHeaderSignature)) {
      // Cut inside the first header's signature, or nothing of it written.
      Bytes signature;
      Put32(signature, kLocalHeaderSignature);
      if (entries.empty()) return h.size() < 4 && std::equal(h.begin(), h.end(), signature.begin());
      break;
    }
    if (h.size() < kLocalHeaderSize) return true;  // cut inside a header
    // This archiver's headers have no extra field and store or deflate:
    // a header that differs there is not one of its own, cut or not.
    if (Get16(h, 28) != 0 || (Get16(h, 8) != 0 && Get16(h, 8) != 8)) return false;
    std::size_t header_length = kLocalHeaderSize + Get16(h, 26) + Get16(h, 28);
    h = read(pos, header_length);
    auto v = ParseLocalHeader(h);
    if (!v) return h.size() < header_length;  // cut inside a header
    if (!v->fields.local_extra.empty() || LocalHeaderBytes(v->fields) != h) return false;
    NewEntry e;
    e.fields = v->fields;
    std::uint64_t data_at = pos + header_length;
    // As a difference: a Zip64 size near 2^64 would wrap the sum round.
    if (e.fields.compressed_size > file_size - data_at) return true;  // cut inside the entry's data
    e.data = read(data_at, static_cast<std::size_t>(e.fields.compressed_size));
    if (e.data.size() != e.fields.compressed_size) return false;
    pos = data_at + e.fields.compressed_size;
    entries.push_back(std::move(e));
  }
  if (pos >= file_size) return true;

  // Everything after the entries must be exactly what that run was writing,
  // as far as it got: the end record's signature may be missing in part.
  ArchiveTail expected = BuildTail(a, start, std::move(entries));
  Bytes whole = expected.body;
  whole.insert(whole.end(), expected.end_record.begin(), expected.end_record.end());
  const std::uint64_t rest_at = pos - start;  // where the directory begins in `whole`
  if (file_size - start > whole.size()) return false;
  const std::size_t cut = static_cast<std::size_t>(file_size - start);
  const std::size_t signature_at = expected.body.size();
  for (std::uint64_t from = rest_at; from < cut;) {
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(cut - from, kScanChunk));
    Bytes got = read(start + from, n);
    if (got.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
      std::size_t at = static_cast<std::size_t>(from) + i;
      if (at >= signature_at && at < signature_at + 4) continue;  // checked below
      if (got[i] != whole[at]) return false;
    }
    from += n;
  }
  if (cut > signature_at) {
    Bytes sig = read(start + signature_at, std::min<std::size_t>(4, cut - signature_at));
    if (!IsSignatureBeingWritten(sig, kEndRecordSignature)) return false;
  }
  return true;
}

}  // namespace quelt::pkzip
