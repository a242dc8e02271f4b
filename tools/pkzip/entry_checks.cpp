#include "pkzip/entry_checks.h"

#include <fcntl.h>
#include <sys/uio.h>

#include <algorithm>
#include <map>
#include <memory>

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

ReadAt LocalHeaderReader(int fd, const ArchiveLayout& a, ReadAt read) {
  auto headers = std::make_shared<std::map<std::pair<std::uint64_t, std::size_t>, Bytes>>();
  std::vector<std::pair<std::uint64_t, std::size_t>> missing;
  for (const DirectoryRecord& r : a.records) {
    const std::pair<std::uint64_t, std::size_t> key{r.local_header_offset + a.frame_shift,
                                                    kLocalHeaderSize + r.name.size()};
    Bytes b(key.second);
    iovec v{b.data(), b.size()};
    ssize_t n = ::preadv2(fd, &v, 1, static_cast<off_t>(key.first), RWF_NOWAIT);
    if (n == static_cast<ssize_t>(b.size()))
      (*headers)[key] = std::move(b);
    else
      missing.push_back(key);
  }
  for (auto [at, n] : missing) ::posix_fadvise(fd, static_cast<off_t>(at), static_cast<off_t>(n), POSIX_FADV_WILLNEED);
  return [headers, read = std::move(read)](std::uint64_t offset, std::size_t n) {
    auto it = headers->find({offset, n});
    return it != headers->end() ? it->second : read(offset, n);
  };
}

}  // namespace quelt::pkzip
