#include "platform/dos/host_directory.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/dos/dos_names.h"

namespace quelt::dos {

std::optional<std::size_t> HostDirectory::FindDosName(std::string_view name) const {
  auto it = by_dos_name.find(UpperAscii(name));
  if (it == by_dos_name.end()) return std::nullopt;
  return it->second;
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
  out.by_dos_name.reserve(out.dos_names.size());
  for (std::size_t i = 0; i < out.dos_names.size(); ++i) out.by_dos_name.emplace(out.dos_names[i], i);
  return 0;
}

std::string JoinHost(std::string_view dir, std::string_view name) {
  std::string path(dir);
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

namespace {

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

constexpr std::size_t kCachedDirectories = 64;
constexpr time_t kSettledSeconds = 2;

}  // namespace

std::shared_ptr<const HostDirectory> DirectoryCache::Get(const std::string& host_dir, int& err) {
  err = 0;
  struct stat st;
  if (::stat(host_dir.c_str(), &st) != 0) {
    err = errno;
    return nullptr;
  }
  auto it = slots_.find(host_dir);
  if (it != slots_.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
      SameTime(it->second.mtime, st.st_mtim) && SameTime(it->second.ctime, st.st_ctim))
    return it->second.dir;

  auto dir = std::make_shared<HostDirectory>();
  if ((err = ReadHostDirectory(host_dir, *dir)) != 0) return nullptr;
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  bool settled = now.tv_sec - st.st_mtim.tv_sec > kSettledSeconds && now.tv_sec - st.st_ctim.tv_sec > kSettledSeconds;
  if (settled) {
    if (slots_.size() >= kCachedDirectories) slots_.clear();
    slots_[host_dir] = Slot{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, dir};
  } else if (it != slots_.end()) {
    slots_.erase(it);
  }
  return dir;
}

std::string DosNameIn(DirectoryCache& cache, const std::string& host_dir, std::string_view host_name) {
  if (host_name == "." || host_name == "..") return std::string(host_name);
  // An upper-case 8.3 name sorts before all its lower-case twins, so it
  // always keeps itself: no need to read the directory.
  if (IsValidShortName(host_name)) return std::string(host_name);
  int err = 0;
  if (auto dir = cache.Get(host_dir, err))
    if (auto i = dir->FindHostName(host_name)) return dir->dos_names[*i];
  return ShortNameAlone(host_name);
}

}  // namespace quelt::dos
