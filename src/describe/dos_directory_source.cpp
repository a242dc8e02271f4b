#include "describe/dos_directory_source.h"

namespace quelt::describe {

std::vector<toolkit::DirectoryEntry> DosDirectorySource::ReadEntries(std::string_view mask, std::uint8_t attrs) {
  std::vector<toolkit::DirectoryEntry> out;
  ReadEntriesInto(mask, attrs, out);
  return out;
}

void DosDirectorySource::BeginListing(std::string_view file_mask) {
  // The subdirectories and the matching files, each looked at once; each
  // search of the listing picks from them.
  listing_ = dos_.finder.List(file_mask, /*and_directories=*/true).value_or(nullptr);
  in_listing_ = true;
}

void DosDirectorySource::ReadEntriesInto(std::string_view mask, std::uint8_t attrs,
                                         std::vector<toolkit::DirectoryEntry>& out) {
  // Outside a listing a search takes its own look, and is what ListedFile
  // answers from.
  if (!in_listing_) listing_ = dos_.finder.List(mask).value_or(nullptr);
  if (!listing_) return;  // a vanished directory lists nothing
  dos::DirectorySearch search;
  std::size_t count = 0;
  for (auto e = dos_.finder.FindFirstIn(listing_, mask, attrs, search); e; e = dos_.finder.FindNext(search)) ++count;
  out.reserve(out.size() + count);
  for (auto e = dos_.finder.FindFirstIn(listing_, mask, attrs, search); e; e = dos_.finder.FindNext(search))
    out.push_back(toolkit::DirectoryEntry{e->name, e->attr, e->date, e->time, e->size});
}

// The name is relative to the current directory, ".." included. A directory
// that may be entered but not read would list nothing, not even "..", and
// leave the user no way back up: it counts as one that cannot be entered.
bool DosDirectorySource::Enter(std::string_view name) {
  // Held, not named: the way back must not land in a sibling that has taken
  // this directory's alias meanwhile.
  dos::HeldDirectory before;
  dos_.current_dir.Hold(before);
  if (!dos_.current_dir.Change(name)) return false;
  dos::DirectorySearch search;
  // "." is the one name to look at: the search reads the directory without
  // looking at each entry.
  if (dos::ErrorNumber(dos_.finder.FindFirst(".", dos::kAnyAttribute, search)) == dos::kPathNotFound) {
    dos_.current_dir.ReturnTo(before);
    return false;
  }
  listing_.reset();
  return true;
}

std::optional<dos::FileIdentity> DosDirectorySource::ListedFile(const std::string& name) const {
  if (!listing_) return std::nullopt;
  return listing_->IdentityOf(name);
}

}  // namespace quelt::describe
