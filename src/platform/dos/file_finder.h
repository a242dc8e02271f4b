#pragma once
// Directory search (find first / find next) by 8.3 wildcard masks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/drive.h"

namespace quelt::dos {

struct DirEntry {
  std::string name;  // the 8.3 name as DOS shows it, upper case ("TEST.ZIP", "MYARCH~1.ZIP", "..")
  std::uint8_t attr = 0;
  std::uint16_t date = 0;  // packed: (year - 1980) << 9 | month << 5 | day
  std::uint16_t time = 0;  // packed: hour << 11 | minute << 5 | second / 2
  std::uint64_t size = 0;
  FileIdentity identity;  // the file the entry named when it was found
};

// State of one directory search (find first / find next).
class DirectorySearch {
 public:
  std::vector<DirEntry> matches;
  std::size_t next = 0;
};

class FileFinder {
 public:
  explicit FileFinder(const Drive& drive) : drive_(drive) {}

  // Entries matching a mask ("*.ZIP", "*.*", "FILE_ID.DIZ", "C:\FILES\*.*")
  // by 8.3 wildcard rules. Files are found when their attributes hold no bit
  // outside `attrs` besides read-only and archive; directories only when
  // `attrs` has kDirectory (hidden ones only with kHidden). "." and ".." come
  // first in every directory but the root, then the entries in the bytewise
  // order of their host names. Returns 0 with the first entry, 18 when
  // nothing matches, or 3 when the directory does not exist.
  int FindFirst(std::string_view mask, std::uint8_t attrs, DirectorySearch& search, DirEntry& entry) const;
  int FindNext(DirectorySearch& search, DirEntry& entry) const;

 private:
  const Drive& drive_;
};

}  // namespace quelt::dos
