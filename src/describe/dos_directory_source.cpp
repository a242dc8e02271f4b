#include "describe/dos_directory_source.h"

namespace quelt::describe {

std::vector<toolkit::DirectoryEntry> DosDirectorySource::ReadEntries(std::string_view mask, std::uint8_t attrs) {
  std::vector<toolkit::DirectoryEntry> out;
  dos::DirectorySearch search;
  dos::DirEntry e;
  // A failed search (no match, a vanished directory) lists nothing.
  for (int err = dos_.finder.FindFirst(mask, attrs, search, e); err == 0; err = dos_.finder.FindNext(search, e)) {
    listed_[e.name] = e.identity;
    out.push_back(
        toolkit::DirectoryEntry{std::move(e.name), e.attr, e.date, e.time, e.size, (e.attr & dos::kDirectory) != 0});
  }
  return out;
}

// The name is relative to the current directory, ".." included. A directory
// that may be entered but not read would list nothing, not even "..", and
// leave the user no way back up: it counts as one that cannot be entered.
bool DosDirectorySource::Enter(std::string_view name) {
  // Held, not named: the way back must not land in a sibling that has taken
  // this directory's alias meanwhile.
  dos::HeldDirectory before;
  dos_.current_dir.Hold(before);
  if (dos_.current_dir.Change(name) != 0) return false;
  dos::DirectorySearch search;
  dos::DirEntry e;
  // "." is the one name to look at: the search reads the directory without
  // looking at each entry.
  if (dos_.finder.FindFirst(".", dos::kAnyAttribute, search, e) == dos::kPathNotFound) {
    dos_.current_dir.ReturnTo(before);
    return false;
  }
  listed_.clear();
  return true;
}

std::optional<dos::FileIdentity> DosDirectorySource::ListedFile(const std::string& name) const {
  auto it = listed_.find(name);
  if (it == listed_.end()) return std::nullopt;
  return it->second;
}

}  // namespace quelt::describe
