#include "platform/zip/named_entry.h"

#include <vector>

#include "platform/zip/entry_names.h"

namespace quelt::zip {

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
  std::optional<std::size_t> chosen = named_here;
  if (!spans.empty()) {
    const LocalHeaders headers = ReadLocalHeaders(fd, spans, read_cached);
    for (std::size_t i = spans.size(); i-- > 0;) {
      Bytes whole;
      if (LocalHeaderNamed(WholeLocalHeader(headers.Of(i), spans[i].at, read, whole), name)) {
        chosen = later[i];
        break;
      }
    }
  }
  if (!chosen) return std::nullopt;
  return DirectoryRecordAt(directory, *chosen);
}

}  // namespace quelt::zip
