#include "platform/dos/host_directory.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/dos_names.h"

namespace quelt::dos {

std::optional<std::size_t> HostDirectory::FindDosName(std::string_view name) const {
  std::string wanted = UpperAscii(name);
  for (std::size_t i = 0; i < dos_names.size(); ++i)
    if (dos_names[i] == wanted) return i;
  return std::nullopt;
}

std::optional<std::size_t> HostDirectory::FindHostName(std::string_view name) const {
  auto it = std::lower_bound(host_names.begin(), host_names.end(), name);
  if (it == host_names.end() || *it != name) return std::nullopt;
  return static_cast<std::size_t>(it - host_names.begin());
}

int ReadHostDirectory(const std::string& host_dir, HostDirectory& out) {
  out = {};
  DIR* dir = ::opendir(host_dir.c_str());
  if (dir == nullptr) return errno;
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name != "." && name != "..") out.host_names.emplace_back(name);
  }
  int err = errno;
  ::closedir(dir);
  if (err != 0) return err;
  // std::string compares as unsigned bytes, which is the order aliases follow.
  std::sort(out.host_names.begin(), out.host_names.end());
  out.dos_names = ShortNames(out.host_names);
  return 0;
}

std::string JoinHost(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

std::string DosNameIn(const std::string& host_dir, std::string_view host_name) {
  if (host_name == "." || host_name == "..") return std::string(host_name);
  // An upper-case 8.3 name sorts before all its lower-case twins, so it
  // always keeps itself: no need to read the directory.
  if (IsValidShortName(host_name)) return std::string(host_name);
  HostDirectory dir;
  if (ReadHostDirectory(host_dir, dir) == 0)
    if (auto i = dir.FindHostName(host_name)) return dir.dos_names[*i];
  return ShortNameAlone(host_name);
}

}  // namespace quelt::dos
