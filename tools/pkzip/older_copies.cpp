#include "pkzip/older_copies.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

#include "pkzip/zip_format.h"
#include "platform/io/fd_io.h"
#include "platform/io/unique_fd.h"

namespace quelt::pkzip {
namespace {

bool Digits(std::string_view s, std::size_t most) {
  return !s.empty() && s.size() <= most && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// ".pkzip-" PID "-" N, as the older version named its copies.
bool IsOlderCopyName(std::string_view n) {
  constexpr std::string_view kPrefix = ".pkzip-";
  if (!n.starts_with(kPrefix)) return false;
  n.remove_prefix(kPrefix.size());
  std::size_t dash = n.find('-');
  return dash != std::string_view::npos && Digits(n.substr(0, dash), 7) && Digits(n.substr(dash + 1), 3);
}

bool EndsAsAnArchive(int fd, std::uint64_t size) {
  constexpr std::uint64_t kSight = 65536 + 22;
  std::uint64_t from = size > kSight ? size - kSight : 0;
  Bytes tail(static_cast<std::size_t>(size - from));
  std::size_t got = 0;
  if (io::ReadAllAt(fd, from, tail.data(), tail.size(), got) != 0 || got != tail.size()) return false;
  for (std::size_t i = tail.size() >= 22 ? tail.size() - 22 + 1 : 0; i-- > 0;)
    if (HasSignature(tail, i, kEndRecordSignature)) return true;
  return false;
}

}  // namespace

int RemoveOlderRunsCopies(int dir_fd) {
  int listing = ::openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return 0;
  DIR* d = ::fdopendir(listing);
  if (d == nullptr) {
    ::close(listing);
    return 0;
  }
  int removed = 0;
  while (struct dirent* e = ::readdir(d)) {
    if (!IsOlderCopyName(e->d_name)) continue;
    io::UniqueFd f(::openat(dir_fd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat held {
    }, named{};
    if (!f.valid() || ::fstat(f.get(), &held) != 0 || !S_ISREG(held.st_mode)) continue;
    if (::flock(f.get(), LOCK_EX | LOCK_NB) != 0) continue;
    if (!EndsAsAnArchive(f.get(), static_cast<std::uint64_t>(held.st_size))) continue;
    if (::fstatat(dir_fd, e->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || named.st_ino != held.st_ino ||
        named.st_dev != held.st_dev)
      continue;
    if (::unlinkat(dir_fd, e->d_name, 0) == 0) ++removed;
  }
  ::closedir(d);
  return removed;
}

}  // namespace quelt::pkzip
