#pragma once
// The directory list's view of the file system, over the DOS services: the
// chooser browses the drive through it.
#include <memory>
#include <optional>
#include <string>

#include "platform/dos/dos.h"
#include "toolkit/directory_source.h"

namespace quelt::describe {

class DosDirectorySource : public toolkit::DirectorySource {
 public:
  explicit DosDirectorySource(dos::Dos& dos) : dos_(dos) {}

  std::vector<toolkit::DirectoryEntry> ReadEntries(std::string_view mask, std::uint8_t attrs) override;
  void ReadEntriesInto(std::string_view mask, std::uint8_t attrs, std::vector<toolkit::DirectoryEntry>& out) override;
  // The searches of one listing run over one look at each entry it keeps.
  void BeginListing(std::string_view file_mask) override;
  void EndListing() override { in_listing_ = false; }
  bool Enter(std::string_view name) override;
  std::string CurrentDirectory() override { return dos_.current_dir.Path(); }

  // The file an entry of the current listing named when it was read: what
  // the user saw (its size and date on the detail line) and chose, whatever
  // the name has come to name since.
  std::optional<dos::FileIdentity> ListedFile(const std::string& name) const;

 private:
  dos::Dos& dos_;
  // What the last listing saw; kept for ListedFile.
  std::shared_ptr<const dos::DirectoryListing> listing_;
  bool in_listing_ = false;
};

}  // namespace quelt::describe
