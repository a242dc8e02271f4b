#pragma once
// The archiver's ZIP reading and appending, as the fuzzer drives them on a
// file held in memory: find the archive's end, tell an interrupted update
// of its own from somebody's data, and build the tail an update appends.
#include <cstdint>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

#include "pkzip/zip_reading.h"
#include "platform/zip/named_entry.h"
#include "platform/io/fd_io.h"

namespace quelt::fuzz {

using pkzip::ArchiveLayout;
using pkzip::Bytes;

// A read function over `file` that counts every read that starts beyond the
// file's end and returns exact-sized copies, so a parser that reads past
// what it was given is caught by the address sanitizer.
inline pkzip::ReadAt MemoryReader(const Bytes& file, int& reads_outside) {
  return [&file, &reads_outside](std::uint64_t offset, std::size_t n) {
    if (offset > file.size()) {
      ++reads_outside;
      return Bytes{};
    }
    const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, file.size() - offset));
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(offset),
                 file.begin() + static_cast<std::ptrdiff_t>(offset + take));
  };
}

inline pkzip::FoundArchive FindArchive(const Bytes& file, int& reads_outside) {
  return pkzip::FindArchiveEnd(file.size(), MemoryReader(file, reads_outside));
}

// Whether the bytes from `start` on are what a killed update left there.
inline bool IsOwnUnfinishedTail(const ArchiveLayout& a, std::uint64_t start, const Bytes& file, int& reads_outside) {
  return pkzip::IsUnfinishedTail(a, start, file.size(), MemoryReader(file, reads_outside));
}

// The local header's names of every record into its aliases, the headers
// read from a copy of `file` in memory, as the program reads them from the
// archive's file.
inline void AddLocalNames(ArchiveLayout& a, const Bytes& file, int& reads_outside) {
  const int fd = ::memfd_create("archive", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (quelt::io::WriteAll(fd, file.data(), file.size()) != 0) std::abort();
  const pkzip::LocalHeaders headers = pkzip::ReadLocalHeaders(fd, a);
  pkzip::AddAliases(a, headers, MemoryReader(file, reads_outside));
  ::close(fd);
}

// The record FindNamedEntry chooses for `name` in `a` (its records listed
// or not), the local headers read from a copy of `file` in memory.
inline std::optional<pkzip::DirectoryRecord> FindNamed(const ArchiveLayout& a, const Bytes& file, std::string_view name,
                                                       int& reads_outside) {
  const int fd = ::memfd_create("archive", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (quelt::io::WriteAll(fd, file.data(), file.size()) != 0) std::abort();
  auto found = zip::FindNamedEntry(fd, a, name, MemoryReader(file, reads_outside));
  ::close(fd);
  return found;
}

// The archive found with its records left unlisted.
inline pkzip::FoundArchive FindArchiveUnlisted(const Bytes& file, int& reads_outside) {
  const pkzip::ReadAt read = MemoryReader(file, reads_outside);
  const pkzip::ReadInto read_into = pkzip::CopyingInto(read);
  return pkzip::FindArchiveEnd(file.size(), read, read_into, pkzip::RecordList::Unlisted);
}

struct Appended {
  Bytes body;        // written first
  Bytes end_record;  // written last, its signature last of all
  std::vector<std::string> replaced;
};

// The tail an update appends at `append_at`.
inline Appended AppendOne(const ArchiveLayout& a, std::uint64_t append_at, const std::string& name,
                          const Bytes& contents) {
  std::vector<pkzip::NewEntry> entries;
  entries.push_back(pkzip::MakeEntry(name, contents, pkzip::DosStamp{0x5821, 0x6000}));
  pkzip::ArchiveTail t = pkzip::BuildTail(a, append_at, std::move(entries));
  return Appended{std::move(t.body), std::move(t.end_record), std::move(t.replaced)};
}

}  // namespace quelt::fuzz
