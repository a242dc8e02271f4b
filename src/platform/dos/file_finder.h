#pragma once
// Directory search (find first / find next) by 8.3 wildcard masks.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_mask.h"
#include "platform/dos/dos_result.h"
#include "platform/dos/drive.h"

namespace quelt::dos {

class HostDirectory;

struct DirEntry {
  std::string name;  // the 8.3 name as DOS shows it, upper case ("TEST.ZIP", "MYARCH~1.ZIP", "..")
  std::uint8_t attr = 0;
  std::uint16_t date = 0;  // packed: (year - 1980) << 9 | month << 5 | day
  std::uint16_t time = 0;  // packed: hour << 11 | minute << 5 | second / 2
  std::uint64_t size = 0;
  FileIdentity identity;  // the file the entry named when it was found
};

// The entries of one directory as one look at each gave them: what a search
// runs over. Several searches of one directory (its subdirectories, then its
// ZIP files) can run over one listing, so each entry is looked at once.
class DirectoryListing {
 public:
  DirectoryListing();
  ~DirectoryListing();
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;

  // The file the entry of this DOS name named when it was listed.
  std::optional<FileIdentity> IdentityOf(std::string_view dos_name) const;

 private:
  friend class FileFinder;
  // "." and ".." stand in the names' places past the directory's entries.
  static constexpr std::uint32_t kDot = 0xFFFFFFFE, kDotDot = 0xFFFFFFFF;
  // 32 bytes an entry: the device, which nearly every entry of a directory
  // shares, is held once in devices_ and named by its place there.
  struct Found {
    std::uint32_t index;   // into the directory's names
    std::uint32_t device;  // into devices_
    std::uint16_t date, time;
    std::uint8_t attr;
    std::uint64_t size;
    std::uint64_t inode;
  };
  static_assert(sizeof(Found) <= 32);
  std::string_view DosName(const Found& f) const;
  std::string_view HostName(const Found& f) const;
  FileIdentity Identity(const Found& f) const { return {devices_[f.device], f.inode}; }
  std::uint32_t DeviceIndex(std::uint64_t device);

  std::shared_ptr<const HostDirectory> dir_;
  std::vector<Found> found_;  // "." and ".." first, then the entries in host-name order
  std::vector<std::uint64_t> devices_;
};

// State of one directory search (find first / find next).
class DirectorySearch {
 private:
  friend class FileFinder;
  std::shared_ptr<const DirectoryListing> listing_;
  std::optional<NameMask> mask_;
  std::uint8_t attrs_ = 0;
  std::size_t next_ = 0;
};

class FileFinder {
 public:
  explicit FileFinder(const Drive& drive) : drive_(drive) {}

  // Entries matching a mask ("*.ZIP", "*.*", "FILE_ID.DIZ", "C:\FILES\*.*")
  // by 8.3 wildcard rules; a mask's extension must also match the host
  // name's own extension. Files are found when their attributes hold no bit
  // outside `attrs` besides read-only and archive; directories only when
  // `attrs` has kDirectory (hidden ones only with kHidden). "." and ".." come
  // first in every directory but the root, then the entries in the bytewise
  // order of their host names. Gives the first entry, or fails with 18 when
  // nothing matches or 3 when the directory does not exist.
  Result<DirEntry> FindFirst(std::string_view mask, std::uint8_t attrs, DirectorySearch& search) const;
  // The search's next entry, or 18 when there is none.
  Result<DirEntry> FindNext(DirectorySearch& search) const;

  // The entries of the mask's directory whose names match it, each looked
  // at once, or 3 when the directory does not exist. With
  // `and_directories`, every subdirectory as well (and "." and ".."), found
  // by the types the directory gives, without looking at the other files.
  Result<std::shared_ptr<const DirectoryListing>> List(std::string_view mask, bool and_directories = false) const;
  // A search over a listing already taken; the mask's name part counts.
  Result<DirEntry> FindFirstIn(std::shared_ptr<const DirectoryListing> listing, std::string_view mask,
                               std::uint8_t attrs, DirectorySearch& search) const;

 private:
  const Drive& drive_;
};

}  // namespace quelt::dos
