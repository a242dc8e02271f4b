#include "platform/zip/named_entry.h"

#include <span>
#include <vector>

#include "platform/zip/entry_names.h"

namespace quelt::zip {
namespace {

// How many local headers are read together: enough for the reads to be
// asked for side by side, few enough that their bytes stay in the cache
// and a choice near the directory's end reads little.
constexpr std::size_t kBatch = 4096;

}  // namespace

std::optional<DirectoryRecord> FindNamedEntry(int fd, const ArchiveLayout& archive, std::string_view name,
                                              const ReadAt& read, const CachedRead& read_cached) {
  const ByteView directory = archive.directory;
  // The last record whose own names give `name`: a walk that looks at
  // names only.
  std::optional<std::size_t> named_here;
  std::size_t pos = 0;
  for (; pos < directory.size();) {
    const auto r = ViewCentralRecord(directory.subspan(pos));
    if (!r) break;  // the search checked every record whole
    if (CentralRecordNamed(r->name, r->extra, name)) named_here = pos;
    pos += r->length;
  }
  const std::size_t end = pos;
  // The records after it, where each lies in the directory, and its local
  // header's span.
  std::vector<std::size_t> later;
  std::vector<LocalHeaderSpan> spans;
  pos = named_here ? *named_here + ViewCentralRecord(directory.subspan(*named_here))->length : 0;
  for (; pos < end;) {
    const ByteView b = directory.subspan(pos);
    const auto r = ViewCentralRecord(b);
    if (!r) break;
    later.push_back(pos);
    spans.push_back(LocalHeaderSpanOf(archive, PlacesOf(b, *r).local_header_offset, r->name.size(), r->extra.size()));
    pos += r->length;
  }
  // From the last record back, a batch of headers at a time: the first
  // one named is the choice, and the headers before it are never read.
  for (std::size_t batch_end = spans.size(); batch_end > 0;) {
    const std::size_t batch_start = batch_end > kBatch ? batch_end - kBatch : 0;
    const std::span<const LocalHeaderSpan> batch(spans.data() + batch_start, batch_end - batch_start);
    const LocalHeaders headers = ReadLocalHeaders(fd, batch, read_cached);
    for (std::size_t i = batch.size(); i-- > 0;) {
      Bytes whole;
      if (LocalHeaderNamed(WholeLocalHeader(headers.Of(i), batch[i].at, read, whole), name))
        return DirectoryRecordAt(directory, later[batch_start + i]);
    }
    batch_end = batch_start;
  }
  if (!named_here) return std::nullopt;
  return DirectoryRecordAt(directory, *named_here);
}

}  // namespace quelt::zip
