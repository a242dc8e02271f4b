#pragma once
// What the directory list needs of a file system: the entries of the current
// directory, a change into one of its subdirectories, and the current
// directory's full path. The toolkit knows no file system of its own; the
// program hands the list an implementation over its DOS services.
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/file_attributes.h"
#include "platform/base/fixed_text.h"

namespace quelt::toolkit {

namespace entry_attr = ::quelt::file_attr;

struct DirectoryEntry {
  FixedText<12> name;      // the 8.3 name, at most 12 characters ("TEST.ZIP", "..")
  std::uint8_t attr = 0;   // entry_attr bits
  std::uint16_t date = 0;  // packed: (year - 1980) << 9 | month << 5 | day
  std::uint16_t time = 0;  // packed: hour << 11 | minute << 5 | second / 2
  std::uint64_t size = 0;
  // Told by the attribute, not kept beside it: a large directory's list
  // holds one entry per name.
  bool is_directory() const { return (attr & entry_attr::kDirectory) != 0; }
  friend bool operator==(const DirectoryEntry&, const DirectoryEntry&) = default;
};

class DirectorySource {
 public:
  virtual ~DirectorySource() = default;

  // Every entry a directory search of the current directory finds for `mask`
  // ("*.ZIP", "*.*") and the attribute set `attrs`, in the order the search
  // returns them.
  virtual std::vector<DirectoryEntry> ReadEntries(std::string_view mask, std::uint8_t attrs) = 0;
  // The same, appended to `out`: a large directory's entries are then held
  // once, not in a second array beside the list's.
  virtual void ReadEntriesInto(std::string_view mask, std::uint8_t attrs, std::vector<DirectoryEntry>& out) {
    std::vector<DirectoryEntry> read = ReadEntries(mask, attrs);
    out.insert(out.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
  }
  // Around the searches that make up one listing of the current directory:
  // its subdirectories (a "*.*" search) and its files matching `file_mask`.
  // A source may look at each of those entries once at the start and answer
  // every search of the listing from what it saw; a "*.*" search may then
  // leave out the files that do not match `file_mask`, which the listing
  // does not keep.
  virtual void BeginListing(std::string_view /*file_mask*/) {}
  virtual void EndListing() {}
  // Makes the subdirectory `name` of the current directory current; ".."
  // goes up one level. False, with nothing changed, when it cannot.
  virtual bool Enter(std::string_view name) = 0;
  // Full path of the current directory ("C:\FILES", or "C:\" at the root).
  virtual std::string CurrentDirectory() = 0;
};

}  // namespace quelt::toolkit
