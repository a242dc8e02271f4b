// Directory search (find first / find next).
#include "platform/dos/file_finder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_mask.h"
#include "platform/dos/dos_timestamp.h"
#include "platform/dos/host_directory.h"
#include "platform/io/unique_fd.h"

namespace quelt::dos {

namespace {

// Hidden, system and directory entries are found only when asked for;
// read-only and archive never keep an entry out.
bool Admitted(std::uint8_t entry_attr, std::uint8_t wanted) {
  constexpr std::uint8_t kSpecial = kHidden | kSystem | kDirectory;
  return (entry_attr & kSpecial & ~wanted) == 0;
}

struct SplitMask {
  std::string directory;  // "", "C:", "C:\FILES\" ...
  std::string name;       // "*.ZIP"
};

SplitMask SplitDirectory(std::string_view mask) {
  std::size_t sep = mask.find_last_of("\\/");
  if (sep != std::string_view::npos) return {std::string(mask.substr(0, sep + 1)), std::string(mask.substr(sep + 1))};
  if (mask.size() >= 2 && mask[1] == ':') return {std::string(mask.substr(0, 2)), std::string(mask.substr(2))};
  return {"", std::string(mask)};
}

}  // namespace

DirectoryListing::DirectoryListing() = default;
DirectoryListing::~DirectoryListing() = default;

std::string_view DirectoryListing::DosName(const Found& f) const {
  if (f.index == kDot) return ".";
  if (f.index == kDotDot) return "..";
  return dir_->dos_name(f.index);
}

std::string_view DirectoryListing::HostName(const Found& f) const {
  if (f.index >= kDot) return DosName(f);
  return dir_->host_name(f.index);
}

std::optional<FileIdentity> DirectoryListing::IdentityOf(std::string_view dos_name) const {
  std::optional<std::size_t> index;
  if (dos_name == ".")
    index = kDot;
  else if (dos_name == "..")
    index = kDotDot;
  else if (dir_)
    index = dir_->FindDosName(dos_name);
  if (!index) return std::nullopt;
  // "." and ".." first, then the directory's entries in the order of their
  // indices.
  auto entries = std::find_if(found_.begin(), found_.end(), [](const Found& f) { return f.index < kDot; });
  if (*index >= kDot) {
    auto dot = std::find_if(found_.begin(), entries, [&](const Found& f) { return f.index == *index; });
    if (dot == entries) return std::nullopt;
    return Identity(*dot);
  }
  auto it = std::lower_bound(entries, found_.end(), *index, [](const Found& f, std::size_t i) { return f.index < i; });
  if (it == found_.end() || it->index != *index) return std::nullopt;
  return Identity(*it);
}

std::uint32_t DirectoryListing::DeviceIndex(std::uint64_t device) {
  // The last one asked for first: a directory's entries come in runs of one
  // device.
  if (!devices_.empty() && devices_.back() == device) return static_cast<std::uint32_t>(devices_.size() - 1);
  auto it = std::find(devices_.begin(), devices_.end(), device);
  if (it != devices_.end()) return static_cast<std::uint32_t>(it - devices_.begin());
  devices_.push_back(device);
  return static_cast<std::uint32_t>(devices_.size() - 1);
}

Result<std::shared_ptr<const DirectoryListing>> FileFinder::List(std::string_view mask, bool and_directories) const {
  SplitMask split = SplitDirectory(mask);
  auto host_dir = drive_.HostPath(split.directory);
  if (!host_dir) return Fail(kPathNotFound);
  // Held open while its entries are looked at, so each is looked at by its
  // name in this very directory.
  const io::UniqueFd held(::open(host_dir->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat st;
  if (!held.valid() || ::fstat(held.get(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(kPathNotFound);
  int err = 0;
  auto list = std::make_shared<DirectoryListing>();
  list->dir_ = drive_.directory_cache().Get(*host_dir, err);
  if (!list->dir_) return Fail(kPathNotFound);
  const HostDirectory& dir = *list->dir_;
  const UserIdentity user = CurrentUser();

  // stat, following a symbolic link. A link that names nothing (or only
  // itself, round a loop) is no file: opening it would fail, so no search
  // finds it and a save replaces it.
  auto add = [&](std::uint32_t index, std::string_view dos_name, const char* host_name) {
    if (::fstatat(held.get(), host_name, &st, 0) != 0) return;  // gone meanwhile, or a dangling link
    const DosTimestamp stamp = PackTimestamp(st.st_mtime);
    const FileIdentity identity = IdentityOf(st);
    list->found_.push_back(DirectoryListing::Found{
        index, list->DeviceIndex(identity.device), stamp.date, stamp.time,
        AttributesOf(st, dos_name == "." || dos_name == ".." ? dos_name : std::string_view(host_name), user),
        S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size), identity.inode});
  };
  // "." and ".." as DOS shows them in every directory but the root.
  if (drive_.HostPath("\\") != host_dir) {
    if (and_directories || MatchesMask(".", split.name)) add(DirectoryListing::kDot, ".", ".");
    if (and_directories || MatchesMask("..", split.name)) add(DirectoryListing::kDotDot, "..", "..");
  }
  // Only the entries whose names match are looked at on the host, and those
  // that are, or may be, directories when they are asked for: a link may
  // lead to one, and some file systems do not tell.
  const NameMask name_mask(split.name);
  auto wanted = [&](std::size_t i) {
    const unsigned char type = dir.type_hint(i);
    if (and_directories && (type == DT_DIR || type == DT_LNK || type == DT_UNKNOWN)) return true;
    return name_mask.Matches(dir.dos_name(i), dir.host_name(i));
  };
  std::size_t matching = 0;
  for (std::size_t i = 0; i < dir.size(); ++i) matching += wanted(i);
  list->found_.reserve(list->found_.size() + matching);
  for (std::size_t i = 0; i < dir.size(); ++i)
    if (wanted(i)) add(static_cast<std::uint32_t>(i), dir.dos_name(i), dir.host_name_c(i));
  return std::shared_ptr<const DirectoryListing>(std::move(list));
}

Result<DirEntry> FileFinder::FindFirstIn(std::shared_ptr<const DirectoryListing> listing, std::string_view mask,
                                         std::uint8_t attrs, DirectorySearch& search) const {
  search = DirectorySearch{};
  search.listing_ = std::move(listing);
  search.mask_.emplace(SplitDirectory(mask).name);
  search.attrs_ = attrs;
  return FindNext(search);
}

Result<DirEntry> FileFinder::FindFirst(std::string_view mask, std::uint8_t attrs, DirectorySearch& search) const {
  search = DirectorySearch{};
  auto listing = List(mask);
  if (!listing) return Fail(listing.error());
  return FindFirstIn(std::move(listing).value(), mask, attrs, search);
}

Result<DirEntry> FileFinder::FindNext(DirectorySearch& search) const {
  if (!search.listing_) return Fail(kNoMoreFiles);
  const DirectoryListing& list = *search.listing_;
  while (search.next_ < list.found_.size()) {
    const DirectoryListing::Found& f = list.found_[search.next_++];
    std::string_view dos_name = list.DosName(f);
    if (!Admitted(f.attr, search.attrs_) || !search.mask_->Matches(dos_name, list.HostName(f))) continue;
    return DirEntry{std::string(dos_name), f.attr, f.date, f.time, f.size, list.Identity(f)};
  }
  return Fail(kNoMoreFiles);
}

}  // namespace quelt::dos
