#pragma once
// The directory list's view of the file system, over the DOS services: the
// chooser browses the drive through it.
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/dos/dos.h"
#include "toolkit/directory_source.h"

namespace quelt::describe {

class DosDirectorySource : public toolkit::DirectorySource {
 public:
  explicit DosDirectorySource(dos::Dos& dos) : dos_(dos) {}

  std::vector<toolkit::DirectoryEntry> ReadEntries(std::string_view mask, std::uint8_t attrs) override;
  bool Enter(std::string_view name) override;
  std::string CurrentDirectory() override { return dos_.current_dir.Path(); }

  // The file an entry of the current listing named when it was read: what
  // the user saw (its size and date on the detail line) and chose, whatever
  // the name has come to name since.
  std::optional<dos::FileIdentity> ListedFile(const std::string& name) const;

 private:
  dos::Dos& dos_;
  std::unordered_map<std::string, dos::FileIdentity> listed_;
};

}  // namespace quelt::describe
