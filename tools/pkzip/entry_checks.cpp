#include "pkzip/entry_checks.h"

#include <fcntl.h>

#include <algorithm>

namespace quelt::pkzip {

std::optional<std::string> CheckEntries(const ArchiveLayout& a, const std::vector<std::string>& new_names,
                                        const ReadAt& read) {
  for (const DirectoryRecord& r : a.records) {
    for (const std::string& n : new_names)
      if (SameEntryName(r.name, n + "/"))
        return "holds a directory entry " + r.name + ", which the file " + n +
               " would clash with on extraction; remove the directory entry first";
    // One read a header: its fixed part and the name it should hold.
    const std::uint64_t at = r.local_header_offset + a.frame_shift;
    const Bytes head = read(at, kLocalHeaderSize + r.name.size());
    if (head.size() < kLocalHeaderSize || !HasSignature(head, 0, kLocalHeaderSignature))
      return "is damaged: the entry " + r.name + " has no local header at byte " + std::to_string(at);
    const ByteView name = ByteView(head).subspan(kLocalHeaderSize);
    if (Get16(head, 26) != r.name.size() || !std::equal(name.begin(), name.end(), r.name.begin(), r.name.end())) {
      const Bytes named = read(at + kLocalHeaderSize, Get16(head, 26));
      return "is damaged: the local header at byte " + std::to_string(at) + " names " +
             std::string(named.begin(), named.end()) + ", its directory record " + r.name;
    }
  }
  return std::nullopt;
}

void PrefetchLocalHeaders(int fd, const ArchiveLayout& a) {
  for (const DirectoryRecord& r : a.records)
    ::posix_fadvise(fd, static_cast<off_t>(r.local_header_offset + a.frame_shift),
                    static_cast<off_t>(kLocalHeaderSize + r.name.size()), POSIX_FADV_WILLNEED);
}

}  // namespace quelt::pkzip
