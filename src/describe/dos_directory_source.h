#pragma once
// The directory list's view of the file system, over the DOS services: the
// chooser browses the drive through it.
#include "platform/dos/dos.h"
#include "toolkit/directory_source.h"

namespace quelt::describe {

class DosDirectorySource : public toolkit::DirectorySource {
 public:
  explicit DosDirectorySource(dos::Dos& dos) : dos_(dos) {}

  std::vector<toolkit::DirectoryEntry> ReadEntries(std::string_view mask, std::uint8_t attrs) override;
  bool Enter(std::string_view name) override;
  std::string CurrentDirectory() override { return dos_.CurrentDirectory(); }

 private:
  dos::Dos& dos_;
};

}  // namespace quelt::describe
