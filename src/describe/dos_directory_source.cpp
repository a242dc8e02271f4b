#include "describe/dos_directory_source.h"

namespace quelt::describe {

namespace attr = toolkit::entry_attr;
static_assert(attr::kReadOnly == dos::kReadOnly && attr::kHidden == dos::kHidden && attr::kSystem == dos::kSystem &&
              attr::kVolumeLabel == dos::kVolumeLabel && attr::kDirectory == dos::kDirectory &&
              attr::kArchive == dos::kArchive && attr::kAll == dos::kAnyAttribute);

std::vector<toolkit::DirectoryEntry> DosDirectorySource::ReadEntries(std::string_view mask, std::uint8_t attrs) {
  std::vector<toolkit::DirectoryEntry> out;
  dos::DirectorySearch search;
  dos::DirEntry e;
  // A failed search (no match, a vanished directory) lists nothing.
  for (int err = dos_.FindFirst(mask, attrs, search, e); err == 0; err = dos_.FindNext(search, e)) {
    out.push_back(toolkit::DirectoryEntry{std::move(e.name), e.attr, e.date, e.time, e.size,
                                          (e.attr & dos::kDirectory) != 0});
  }
  return out;
}

// The name is relative to the current directory, ".." included.
bool DosDirectorySource::Enter(std::string_view name) { return dos_.ChangeDirectory(name) == 0; }

}  // namespace quelt::describe
