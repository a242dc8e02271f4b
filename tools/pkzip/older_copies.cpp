#include "pkzip/older_copies.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>

#include "pkzip/zip_reading.h"
#include "platform/io/durable_replace.h"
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

int RemoveLeftoversAndOlderCopies(int dir_fd) {
  // One listing for both kinds: in a files area of many thousands of names
  // the listing is most of what a small update costs.
  return io::RemoveUnlockedFiles(
      dir_fd, [](std::string_view name) { return io::IsLeftoverName(name) || IsOlderCopyName(name); },
      [](std::string_view name, int fd, const struct stat& st) {
        return !IsOlderCopyName(name) || EndsAsAnArchive(fd, static_cast<std::uint64_t>(st.st_size));
      });
}

}  // namespace quelt::pkzip
