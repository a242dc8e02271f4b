#include "pkzip/end_record_finder.h"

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
std::optional<std::pair<std::uint64_t, Zip64EndRecord>> FindZip64End(std::uint64_t locator_at,
                                                                     const Zip64Locator& loc, const ReadAt& read) {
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

Evaluation Evaluate(std::uint64_t at, std::uint64_t file_size, const ReadAt& read) {
  Bytes head = read(at, kEndRecordSize);
  auto end = ParseEndRecord(head);
  if (!end) return {};
  std::uint64_t end_of_record = at + kEndRecordSize + end->comment_length;
  if (end_of_record > file_size) return {};
  if (end->comment_length > 0) end = ParseEndRecord(read(at, kEndRecordSize + end->comment_length));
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
  if (directory_size > directory_end) return Evaluation{Verdict::DamagedEnd, {}, {}};
  std::uint64_t directory_start = directory_end - directory_size;
  if (directory_offset > directory_start) return Evaluation{Verdict::DamagedEnd, {}, {}};

  Evaluation e;
  ArchiveLayout& a = e.layout;
  a.end = end_of_record;
  a.directory_start = directory_start;
  a.frame_shift = directory_start - directory_offset;
  a.zip64 = zip64;
  a.comment = end->comment;
  a.directory = read(directory_start, static_cast<std::size_t>(directory_size));
  if (a.directory.size() != directory_size) return Evaluation{Verdict::DamagedEnd, {}, {}};
  if (HasSignature(a.directory, 0, kArchiveExtraDataSignature)) {
    if (closes_file) return Refuse("has an encrypted central directory");
    return {};
  }
  std::size_t pos = 0;
  while (pos < a.directory.size()) {
    auto r = ParseCentralRecord(ByteView(a.directory).subspan(pos));
    if (!r) return Evaluation{Verdict::DamagedEnd, {}, {}};
    a.records.push_back(DirectoryRecord{pos, r->length, r->name});
    pos += r->length;
  }
  // Without Zip64 records some writers let the 16-bit count wrap.
  bool count_fits = zip64 ? a.records.size() == entries : a.records.size() % 65536 == entries;
  if (!count_fits) return Evaluation{Verdict::DamagedEnd, {}, {}};
  e.verdict = Verdict::Archive;
  return e;
}

bool IsPrefixOfSignature(ByteView b, std::uint32_t signature) {
  Bytes sig;
  Put32(sig, signature);
  return b.size() < 4 && std::equal(b.begin(), b.end(), sig.begin());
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

}  // namespace

FoundArchive FindArchiveEnd(std::uint64_t file_size, const ReadAt& read) {
  if (file_size == 0) return {std::nullopt, "is empty, not a ZIP archive"};
  bool damaged_end_seen = false;
  std::uint64_t scan_end = file_size;  // candidates start before this
  while (scan_end > 0) {
    std::uint64_t start = scan_end > kScanChunk ? scan_end - kScanChunk : 0;
    // Three bytes more, so a signature that starts near the chunk's end is seen whole.
    Bytes chunk = read(start, static_cast<std::size_t>(std::min<std::uint64_t>(scan_end - start + 3, file_size - start)));
    for (std::size_t i = static_cast<std::size_t>(scan_end - start); i-- > 0;) {
      if (chunk[i] != 'P' || !HasSignature(chunk, i, kEndRecordSignature)) continue;
      Evaluation e = Evaluate(start + i, file_size, read);
      switch (e.verdict) {
        case Verdict::Archive: return {std::move(e.layout), {}};
        case Verdict::Refused: return {std::nullopt, e.problem};
        case Verdict::DamagedEnd: damaged_end_seen = true; break;
        case Verdict::NotAnEnd: break;
      }
    }
    scan_end = start;
  }
  if (damaged_end_seen) return {std::nullopt, "is truncated or damaged: its central directory is incomplete"};
  if (HasSignature(read(0, 4), 0, kLocalHeaderSignature)) return {std::nullopt, "is truncated: it has no end record"};
  return {std::nullopt, "is not a ZIP archive"};
}

bool IsInterruptedUpdate(const ArchiveLayout& a, std::uint64_t file_size, const ReadAt& read) {
  std::uint64_t pos = a.end;
  if (pos >= file_size) return false;
  // The new local entries.
  std::vector<std::string> names;
  while (pos < file_size) {
    Bytes h = read(pos, kLocalHeaderSize);
    if (h.size() < 4) return IsPrefixOfSignature(h, names.empty() ? kLocalHeaderSignature : kCentralRecordSignature) ||
                             (!names.empty() && IsPrefixOfSignature(h, kLocalHeaderSignature));
    if (!HasSignature(h, 0, kLocalHeaderSignature)) break;
    if (h.size() < kLocalHeaderSize) return true;
    std::size_t name_length = Get16(h, 26);
    std::uint64_t compressed = Get32(h, 18);
    Bytes name = read(pos + kLocalHeaderSize, name_length);
    if (name.size() < name_length) return true;
    if (compressed == kMax32) {
      // A Zip64 extra field holds the sizes: original, then compressed.
      Bytes extra = read(pos + kLocalHeaderSize + name_length, Get16(h, 28));
      if (extra.size() < 20 || Get16(extra, 0) != kZip64ExtraTag) return extra.size() < Get16(h, 28);
      compressed = Get64(extra, 12);
    }
    names.emplace_back(name.begin(), name.end());
    // A Zip64 size near 2^64 would wrap the sum round and the walk would go
    // back, or stand still for ever: such an entry runs past the end.
    const std::uint64_t header = kLocalHeaderSize + name_length + Get16(h, 28);
    pos = compressed > file_size - pos - std::min<std::uint64_t>(header, file_size - pos) ? file_size
                                                                                     : pos + header + compressed;
  }
  if (names.empty()) return false;
  if (pos >= file_size) return true;

  // The kept records of the old directory, byte for byte.
  auto replaced = [&](const std::string& n) {
    return std::any_of(names.begin(), names.end(), [&](const std::string& m) { return SameEntryName(n, m); });
  };
  for (const DirectoryRecord& r : a.records) {
    if (replaced(r.name)) continue;
    std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(r.length, file_size - pos));
    Bytes got = read(pos, want);
    if (got.size() != want || !std::equal(got.begin(), got.end(), a.directory.begin() + static_cast<std::ptrdiff_t>(r.at)))
      return false;
    pos += want;
    if (pos >= file_size) return true;
  }

  // The new entries' records, then the beginning of the end records.
  constexpr std::uint64_t kLongestRest = 1 << 20;
  if (file_size - pos > kLongestRest) return false;
  Bytes rest = read(pos, static_cast<std::size_t>(file_size - pos));
  std::size_t q = 0;
  for (const std::string& n : names) {
    if (q >= rest.size()) return true;
    ByteView tail = ByteView(rest).subspan(q);
    if (!HasSignature(tail, 0, kCentralRecordSignature)) return IsPrefixOfSignature(tail, kCentralRecordSignature);
    auto r = ParseCentralRecord(tail);
    if (!r) return true;  // cut inside the record
    if (r->name != n) return false;
    q += r->length;
  }
  // Then the Zip64 records, or the end record, whose signature is written
  // last over a hole of zeros and so may be there in part or not at all.
  ByteView tail = ByteView(rest).subspan(q);
  return tail.empty() || HasSignature(tail, 0, kZip64EndRecordSignature) ||
         IsPrefixOfSignature(tail, kZip64EndRecordSignature) || IsSignatureBeingWritten(tail, kEndRecordSignature);
}

}  // namespace quelt::pkzip
