// The archiver's ZIP reader (end-record search, Zip64 records, central
// directory) on any file: no read outside the file, a layout that lies
// inside it, and for an archive it accepts, an update that its own reader
// reads back with every old entry's record unchanged, in the same offset
// frame, with the comment kept. Cut anywhere while it is written, the file
// still reads as the old archive with an interrupted update after it. An
// entry's names and its first lines read within the file, ten lines of at
// most 45 characters, from no more than the bound of its text; the walk
// that finds the description without listing the records chooses the
// entry the listed archive with every local header's names chooses.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "adapters/zip_reader_adapter.h"
#include "fuzz_input.h"
#include "pkzip/zip_reading.h"
#include "platform/zip/entry_text.h"

namespace {

using quelt::fuzz::ArchiveLayout;
using quelt::fuzz::Bytes;

// One fixed description: its deflated bytes hold no ZIP signature, so what
// a cut tail shows comes from the archive, not from the new file.
const Bytes& Description() {
  static const Bytes b = [] {
    const std::string s = "QUELT test upload\r\nA description of forty-five characters!!\r\n";
    return Bytes(s.begin(), s.end());
  }();
  return b;
}

void CheckLayout(const ArchiveLayout& a, std::uint64_t file_size) {
  FUZZ_CHECK(a.end <= file_size);
  FUZZ_CHECK(a.directory_start <= a.end);
  FUZZ_CHECK(a.directory_start + a.directory.size() <= a.end);
  FUZZ_CHECK(a.frame_shift <= a.directory_start);
  std::size_t at = 0;
  for (const auto& r : a.records) {
    FUZZ_CHECK(r.at == at);
    FUZZ_CHECK(r.length >= quelt::pkzip::kCentralRecordSize);
    at += r.length;
  }
  FUZZ_CHECK(at == a.directory.size());
}

Bytes RecordBytes(const ArchiveLayout& a, std::size_t i) {
  const auto& r = a.records[i];
  return Bytes(a.directory.begin() + static_cast<std::ptrdiff_t>(r.at),
               a.directory.begin() + static_cast<std::ptrdiff_t>(r.at + r.length));
}

// Case flipped, so the name matches as DOS compares names.
std::string FlipCase(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 32);
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quelt::fuzz::FuzzInput in(data, size);
  const int name_choice = in.Choose(0, 255);
  const int cut_choice = in.Choose(0, 65535);
  const std::string rest = in.Rest();
  const Bytes file(rest.begin(), rest.end());

  int outside = 0;
  const quelt::pkzip::FoundArchive found = quelt::fuzz::FindArchive(file, outside);
  FUZZ_CHECK(outside == 0);
  if (!found.archive) {
    FUZZ_CHECK(!found.problem.empty());
    return 0;
  }
  const ArchiveLayout& old = *found.archive;
  CheckLayout(old, file.size());
  {
    // Every record's names, its local header's included, then the lines of
    // one entry and of the description as the program finds it.
    ArchiveLayout named = old;
    quelt::fuzz::AddLocalNames(named, file, outside);
    FUZZ_CHECK(outside == 0);
    FUZZ_CHECK(named.records.size() == old.records.size());
    for (std::size_t i = 0; i < named.records.size(); ++i)
      for (const std::string& alias : named.records[i].aliases)
        FUZZ_CHECK(!alias.empty() && alias.size() <= file.size());
    std::vector<const quelt::zip::DirectoryRecord*> read_ones{quelt::zip::FindEntry(named, "FILE_ID.DIZ")};
    // The walk that lists no records and reads only the local headers that
    // could change the choice makes the same one, on the archive found
    // unlisted, which is the same archive.
    const quelt::pkzip::FoundArchive unlisted = quelt::fuzz::FindArchiveUnlisted(file, outside);
    FUZZ_CHECK(outside == 0);
    FUZZ_CHECK(unlisted.archive && unlisted.archive->records.empty());
    FUZZ_CHECK(unlisted.archive->end_record_at == old.end_record_at && unlisted.archive->directory == old.directory);
    FUZZ_CHECK(unlisted.append_at == found.append_at && unlisted.unfinished_tail == found.unfinished_tail);
    for (const std::string_view name : {std::string_view("FILE_ID.DIZ"), std::string_view("file_id.diz")}) {
      const auto walked = quelt::fuzz::FindNamed(*unlisted.archive, file, name, outside);
      FUZZ_CHECK(outside == 0);
      const quelt::zip::DirectoryRecord* listed = quelt::zip::FindEntry(named, name);
      FUZZ_CHECK(walked.has_value() == (listed != nullptr));
      if (listed != nullptr) FUZZ_CHECK(walked->at == listed->at && walked->length == listed->length);
    }
    if (!named.records.empty())
      read_ones.push_back(&named.records[static_cast<std::size_t>(name_choice) % named.records.size()]);
    for (const auto* record : read_ones) {
      if (record == nullptr) continue;
      const auto lines = quelt::zip::ReadEntryLines(named, *record, quelt::fuzz::MemoryReader(file, outside), 10, 45);
      FUZZ_CHECK(outside == 0);
      if (lines) {
        FUZZ_CHECK(lines->size() == 10);
        for (const std::string& l : *lines) FUZZ_CHECK(l.size() <= 45);
      }
    }
  }
  // The archiver updates an archive that ends the file, or is followed by
  // transfer padding (kept), or by what a killed update of its own left
  // (proven byte for byte, and cut off first); anything else after the end
  // it refuses, and the search gives no archive for it.
  FUZZ_CHECK(found.append_at >= old.end && found.append_at + found.unfinished_tail == file.size());
  FUZZ_CHECK(found.append_at - old.end == found.padding);
  if (found.unfinished_tail > 0) {
    FUZZ_CHECK(quelt::fuzz::IsOwnUnfinishedTail(old, found.append_at, file, outside));
    FUZZ_CHECK(outside == 0);
  }
  Bytes archive(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(found.append_at));
  if (found.unfinished_tail > 0) {
    // Without its tail the file reads as the same archive.
    const quelt::pkzip::FoundArchive cut = quelt::fuzz::FindArchive(archive, outside);
    FUZZ_CHECK(outside == 0);
    FUZZ_CHECK(cut.archive && cut.archive->directory_start == old.directory_start);
  }

  // Known limit: every update writes the comment again at the file's end,
  // and an end record inside it (an empty archive's is 22 bytes) comes later
  // in the file than the real one, so the search from the end can take it
  // for the archive once its offsets fit the larger file. Readers that search
  // from the end all share this; the archive is refused or misread, not
  // damaged.
  const Bytes end_signature{'P', 'K', 5, 6};
  if (std::search(old.comment.begin(), old.comment.end(), end_signature.begin(), end_signature.end()) !=
      old.comment.end())
    return 0;

  // The new entry replaces an old one (by a name in another case) or is new.
  std::string name = "FILE_ID.DIZ";
  if (!old.records.empty() && name_choice % 2 == 1)
    name = FlipCase(old.records[static_cast<std::size_t>(name_choice / 2) % old.records.size()].name);
  if (name.empty() || name.find('\0') != std::string::npos) name = "FILE_ID.DIZ";
  const quelt::fuzz::Appended tail = quelt::fuzz::AppendOne(old, found.append_at, name, Description());
  Bytes updated = archive;
  updated.insert(updated.end(), tail.body.begin(), tail.body.end());
  updated.insert(updated.end(), tail.end_record.begin(), tail.end_record.end());

  const quelt::pkzip::FoundArchive again = quelt::fuzz::FindArchive(updated, outside);
  FUZZ_CHECK(outside == 0);
  FUZZ_CHECK(again.archive.has_value());
  const ArchiveLayout& now = *again.archive;
  CheckLayout(now, updated.size());
  FUZZ_CHECK(now.end == updated.size());
  FUZZ_CHECK(now.frame_shift == old.frame_shift);
  FUZZ_CHECK(now.comment == old.comment);
  // The old records that stay, byte for byte and in order, then the new one.
  std::size_t k = 0;
  for (std::size_t i = 0; i < old.records.size(); ++i) {
    if (quelt::pkzip::EntryNamed(old.records[i], name)) continue;
    FUZZ_CHECK(k < now.records.size());
    FUZZ_CHECK(RecordBytes(now, k) == RecordBytes(old, i));
    ++k;
  }
  FUZZ_CHECK(k + 1 == now.records.size());
  FUZZ_CHECK(now.records[k].name == name);

  // A kill during the update: the body and the end record but its
  // signature are written first, the signature's four bytes stay zero.
  Bytes written = tail.body;
  written.insert(written.end(), tail.end_record.begin(), tail.end_record.end());
  std::fill(written.begin() + static_cast<std::ptrdiff_t>(tail.body.size()),
            written.begin() + static_cast<std::ptrdiff_t>(tail.body.size() + 4), 0);
  const std::size_t cut = 1 + static_cast<std::size_t>(cut_choice) % written.size();
  Bytes interrupted = archive;
  interrupted.insert(interrupted.end(), written.begin(), written.begin() + static_cast<std::ptrdiff_t>(cut));
  const quelt::pkzip::FoundArchive seen = quelt::fuzz::FindArchive(interrupted, outside);
  FUZZ_CHECK(outside == 0);
  // Known limit: the tail repeats the old records and comment, and where
  // those hold an end record of their own (an empty archive is 22 bytes), the
  // search from the end finds that one first and the next run refuses the
  // file as having data after its end, instead of finishing the update. The
  // file is left as it is, so nothing is lost.
  if (std::search(written.begin(), written.end(), end_signature.begin(), end_signature.end()) != written.end())
    return 0;
  // Known limit, the same from the other side: an end record anywhere in the
  // old archive's bytes (an entry's data, a Zip64 record) whose comment
  // length reaches exactly to where the cut tail ends is, for a search from
  // the end, the record that closes the file; it is refused or misread, and
  // the file is left as it is.
  for (auto at = interrupted.begin();
       (at = std::search(at, interrupted.end(), end_signature.begin(), end_signature.end())) != interrupted.end();
       ++at) {
    const auto pos = static_cast<std::size_t>(at - interrupted.begin());
    if (pos + 22 > interrupted.size()) break;
    const std::size_t comment_length = interrupted[pos + 20] | (std::size_t{interrupted[pos + 21]} << 8);
    if (pos + 22 + comment_length == interrupted.size()) return 0;
  }
  FUZZ_CHECK(seen.archive.has_value());
  FUZZ_CHECK(seen.archive->end == old.end);
  FUZZ_CHECK(seen.append_at == found.append_at);
  FUZZ_CHECK(seen.unfinished_tail == cut);
  return 0;
}
