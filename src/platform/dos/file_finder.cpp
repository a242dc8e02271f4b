// Directory search (find first / find next).
#include "platform/dos/file_finder.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_timestamp.h"
#include "platform/dos/dos_mask.h"
#include "platform/dos/host_directory.h"

namespace quelt::dos {

namespace {

// stat, following a symbolic link. A link that names nothing (or only
// itself, round a loop) is no file: opening it would fail, so no search
// finds it and a save replaces it.
bool StatEntry(const std::string& path, struct stat& st) { return ::stat(path.c_str(), &st) == 0; }

DirEntry MakeEntry(std::string dos_name, const struct stat& st, std::string_view host_name) {
  DirEntry e;
  e.name = std::move(dos_name);
  e.attr = AttributesOf(st, host_name);
  const DosTimestamp stamp = PackTimestamp(st.st_mtime);
  e.date = stamp.date;
  e.time = stamp.time;
  e.size = S_ISDIR(st.st_mode) ? 0 : static_cast<std::uint64_t>(st.st_size);
  e.identity = FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  return e;
}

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

int FileFinder::FindFirst(std::string_view mask, std::uint8_t attrs, DirectorySearch& search, DirEntry& entry) const {
  search = DirectorySearch{};
  SplitMask split = SplitDirectory(mask);
  auto host_dir = drive_.HostPath(split.directory);
  struct stat st;
  if (!host_dir || ::stat(host_dir->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kPathNotFound;
  int err = 0;
  auto named = drive_.directory_cache().Get(*host_dir, err);
  if (!named) return kPathNotFound;
  const HostDirectory& dir = *named;

  // "." and ".." as DOS shows them in every directory but the root.
  const bool at_root = drive_.HostPath("\\") == host_dir;
  if (!at_root) {
    for (const char* dot : {".", ".."}) {
      if (!MatchesMask(dot, split.name) || !StatEntry(JoinHost(*host_dir, dot), st)) continue;
      DirEntry e = MakeEntry(dot, st, dot);
      if (Admitted(e.attr, attrs)) search.matches.push_back(std::move(e));
    }
  }
  // Only the entries whose names match are looked at on the host.
  for (std::size_t i = 0; i < dir.host_names.size(); ++i) {
    if (!MatchesMask(dir.dos_names[i], split.name) || !HostExtensionMatches(dir.host_names[i], split.name)) continue;
    if (!StatEntry(JoinHost(*host_dir, dir.host_names[i]), st)) continue;  // gone meanwhile, or a dangling link
    DirEntry e = MakeEntry(dir.dos_names[i], st, dir.host_names[i]);
    if (Admitted(e.attr, attrs)) search.matches.push_back(std::move(e));
  }
  return FindNext(search, entry);
}

int FileFinder::FindNext(DirectorySearch& search, DirEntry& entry) const {
  if (search.next >= search.matches.size()) return kNoMoreFiles;
  entry = search.matches[search.next++];
  return 0;
}

}  // namespace quelt::dos
