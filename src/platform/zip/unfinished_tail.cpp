// Whether what follows an archive is what an interrupted update of this
// archiver left: proven byte for byte against what that run was writing.
#include <algorithm>

#include "platform/zip/archive_tail.h"
#include "platform/zip/end_record_finder.h"

namespace quelt::zip {
namespace {

constexpr std::size_t kScanChunk = 1 << 20;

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

// What an interrupted run left at one position of its tail, read as a
// local entry of this archiver.
enum class Written {
  Entry,           // a whole entry, header and data
  NoHeader,        // something else than a local header
  SignatureBegun,  // the file ends inside a local header's signature, or right at it
  Cut,             // the file ends inside the entry
  NotOurs,         // a header this archiver does not write
};

struct WrittenEntry {
  Written kind = Written::NoHeader;
  NewEntry entry;
  std::uint64_t next = 0;  // after the entry's data
};

WrittenEntry ReadWrittenEntry(std::uint64_t pos, std::uint64_t file_size, const ReadAt& read) {
  Bytes h = read(pos, kLocalHeaderSize);
  if (!HasSignature(h, 0, kLocalHeaderSignature)) {
    Bytes signature;
    Put32(signature, kLocalHeaderSignature);
    const bool begun = h.size() < 4 && std::equal(h.begin(), h.end(), signature.begin());
    return {begun ? Written::SignatureBegun : Written::NoHeader, {}, 0};
  }
  if (h.size() < kLocalHeaderSize) return {Written::Cut, {}, 0};
  // This archiver's headers have no extra field and store or deflate: a
  // header that differs there is not one of its own, cut or not.
  if (Get16(h, 28) != 0 || (Get16(h, 8) != 0 && Get16(h, 8) != 8)) return {Written::NotOurs, {}, 0};
  const std::size_t header_length = kLocalHeaderSize + Get16(h, 26) + Get16(h, 28);
  h = read(pos, header_length);
  auto v = ParseLocalHeader(h);
  if (!v) return {h.size() < header_length ? Written::Cut : Written::NotOurs, {}, 0};
  if (!v->fields.local_extra.empty() || LocalHeaderBytes(v->fields) != h) return {Written::NotOurs, {}, 0};
  WrittenEntry w;
  w.entry.fields = v->fields;
  const std::uint64_t data_at = pos + header_length;
  // As a difference: a Zip64 size near 2^64 would wrap the sum round.
  if (w.entry.fields.compressed_size > file_size - data_at) return {Written::Cut, {}, 0};
  w.entry.data = read(data_at, static_cast<std::size_t>(w.entry.fields.compressed_size));
  if (w.entry.data.size() != w.entry.fields.compressed_size) return {Written::NotOurs, {}, 0};
  w.kind = Written::Entry;
  w.next = data_at + w.entry.fields.compressed_size;
  return w;
}

// Whether the bytes from `pos` to the file's end are exactly what the run
// that wrote `entries` from `start` on was writing after them, as far as it
// got: its central directory and end records, the end record's signature
// perhaps missing in part.
bool IsTheEndBeingWritten(const ArchiveLayout& a, std::uint64_t start, std::uint64_t pos, std::uint64_t file_size,
                          std::vector<NewEntry> entries, const ReadAt& read) {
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

}  // namespace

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
    WrittenEntry w = ReadWrittenEntry(pos, file_size, read);
    if (w.kind == Written::Entry) {
      pos = w.next;
      entries.push_back(std::move(w.entry));
      continue;
    }
    if (w.kind == Written::Cut) return true;
    if (w.kind == Written::NotOurs) return false;
    // Cut inside the first header's signature, or nothing of it written.
    if (entries.empty()) return w.kind == Written::SignatureBegun;
    break;
  }
  if (pos >= file_size) return true;
  return IsTheEndBeingWritten(a, start, pos, file_size, std::move(entries), read);
}

}  // namespace quelt::zip
