/*
 * Reads a host directory once, gives each entry an 8.3 name, and answers lookups by either name
 * with binary searches. ReadHostDirectory numbers the entries in bytewise host-name order; by_dos_
 * holds those same numbers sorted by DOS name. DirectoryCache::Get keeps listings by path and
 * reuses one while device, inode and both times match a fresh stat. DosNameIn goes from cheap to
 * costly: the name itself, then lstat calls through FirstCaseForm, then the cached listing.
 */
#include "platform/dos/host_directory.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>

#include "platform/dos/dos_names.h"

namespace quelt::dos {

// The DOS name starts one byte past the host name's NUL: for "readme.text" at offset 0, at offset
// 12. The view points into text_ and lasts no longer than it.
std::string_view HostDirectory::dos_name(std::size_t i) const {
  const char* host = host_name_c(i);
  return host + std::strlen(host) + 1;
}

std::optional<std::size_t> HostDirectory::FindDosName(std::string_view name) const {
  const std::string upper = UpperAscii(name);
  auto it = std::lower_bound(by_dos_.begin(), by_dos_.end(), std::string_view(upper),
                             [this](std::uint32_t i, std::string_view n) { return dos_name(i) < n; });
  // lower_bound gives the first entry not below the name, which may be a different one, hence the
  // equality test.
  if (it == by_dos_.end() || dos_name(*it) != upper) return std::nullopt;
  return *it;
}

std::optional<std::size_t> HostDirectory::FindHostName(std::string_view name) const {
  auto it = std::lower_bound(start_.begin(), start_.end(), name, [this](std::uint32_t at, std::string_view n) {
    return std::string_view(text_.data() + at) < n;
  });
  if (it == start_.end() || std::string_view(text_.data() + *it) != name) return std::nullopt;
  return static_cast<std::size_t>(it - start_.begin());
}

int ReadHostDirectory(const std::string& host_dir, HostDirectory& out) {
  out = {};
  DIR* dir = ::opendir(host_dir.c_str());
  if (dir == nullptr) return errno;
  // The names as read, one after the other, then sorted by reference.
  std::string read;
  std::vector<std::string_view> names;
  std::vector<std::size_t> ends;
  // readdir returns null both at the end and on an error; only errno tells them apart, and it is
  // saved before closedir can change it.
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    // Each name follows its type byte.
    read.push_back(static_cast<char>(e->d_type));
    read.append(name);
    // Offsets, not views: `read` may move as it grows, so the views are made only after the loop.
    ends.push_back(read.size());
  }
  int err = errno;
  ::closedir(dir);
  if (err != 0) return err;
  names.reserve(ends.size());
  // Each record begins where the last one ended, its type byte skipped: for "ab" and "c", ends is
  // {3, 5}, giving a view at 1 of length 2 and one at 4 of length 1.
  for (std::size_t i = 0, begin = 0; i < ends.size(); begin = ends[i++])
    names.emplace_back(read.data() + begin + 1, ends[i] - begin - 1);
  ends = {};
  // string_view compares as unsigned bytes, which is the order aliases follow.
  std::sort(names.begin(), names.end());
  std::vector<std::string> dos = ShortNames(std::span<const std::string_view>(names));

  std::size_t total = 0;
  // The 2 counts the two NULs of an entry. Offsets are kept in 32 bits, so a longer text is
  // refused before `out` is filled.
  for (std::size_t i = 0; i < names.size(); ++i) total += names[i].size() + dos[i].size() + 2;
  if (total > std::numeric_limits<std::uint32_t>::max()) return EOVERFLOW;
  out.text_.reserve(total);
  out.start_.reserve(names.size());
  out.types_.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    out.start_.push_back(static_cast<std::uint32_t>(out.text_.size()));
    // The views still point into `read` after the sort, so the type byte before each name has
    // stayed with it.
    out.types_.push_back(static_cast<unsigned char>(names[i].data()[-1]));
    out.text_.append(names[i]);
    out.text_.push_back('\0');
    out.text_.append(dos[i]);
    out.text_.push_back('\0');
  }
  out.by_dos_.resize(names.size());
  for (std::uint32_t i = 0; i < out.by_dos_.size(); ++i) out.by_dos_[i] = i;
  // Compared while the DOS names are still at hand, each in its own short
  // string, rather than found again behind their host names.
  std::sort(out.by_dos_.begin(), out.by_dos_.end(),
            [&dos](std::uint32_t a, std::uint32_t b) { return dos[a] < dos[b]; });
  return 0;
}

std::string JoinHost(std::string_view dir, std::string_view name) {
  std::string path(dir);
  // An empty `dir` gives "/name", not a relative path.
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(name);
  return path;
}

std::optional<std::string> FirstCaseForm(const std::string& host_dir, std::string_view upper, std::string_view below) {
  std::vector<std::size_t> letters;
  for (std::size_t i = 0; i < upper.size(); ++i)
    if (upper[i] >= 'A' && upper[i] <= 'Z') letters.push_back(i);
  // One lstat per form, up to 2^k: at most 2048 for the 11 letters of a full 8.3 name. The shift
  // below needs k under 32.
  const std::size_t k = letters.size();
  std::string path = JoinHost(host_dir, upper);
  const std::size_t at = path.size() - upper.size();
  // Counting up from all capitals, the first letter the highest bit, gives
  // the forms in bytewise order: a capital sorts before its small letter.
  for (std::uint32_t form = 0; form < (std::uint32_t{1} << k); ++form) {
    for (std::size_t j = 0; j < k; ++j) {
      // For "A1.B", k is 2 and the forms run A1.B, A1.b, a1.B, a1.b.
      bool small = (form >> (k - 1 - j)) & 1;
      path[at + letters[j]] = static_cast<char>(upper[letters[j]] + (small ? 'a' - 'A' : 0));
    }
    std::string_view name = std::string_view(path).substr(at);
    if (!below.empty() && name >= below) break;
    struct stat st;
    // lstat, so that a dangling link counts as an entry too.
    if (::lstat(path.c_str(), &st) == 0) return std::string(name);
  }
  return std::nullopt;
}

namespace {

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

constexpr std::size_t kCachedDirectories = 64;
constexpr time_t kSettledSeconds = 2;

}  // namespace

std::shared_ptr<const HostDirectory> DirectoryCache::Get(const std::string& host_dir, int& err) {
  err = 0;
  // Taken before the directory is read: a change during the reading then shows as a difference at
  // the next call.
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
  // Whole seconds, strictly more than two: a change at 100 is settled at 103, not at 102. A time
  // in the future is never settled.
  bool settled = now.tv_sec - st.st_mtim.tv_sec > kSettledSeconds && now.tv_sec - st.st_ctim.tv_sec > kSettledSeconds;
  if (settled) {
    // Callers share ownership of their listing, so emptying the cache leaves those in use intact.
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
  // always keeps itself: no need to read the directory. Another case form of
  // one keeps the capitals unless a form before it is there too.
  if (IsValidShortName(host_name)) return std::string(host_name);
  std::string upper = UpperAscii(host_name);
  // With "Readme.txt" also present, "readme.txt" does not get the capitals here and goes on to the
  // full listing.
  if (IsValidShortName(upper) && !FirstCaseForm(host_dir, upper, host_name)) return upper;
  int err = 0;
  if (auto dir = cache.Get(host_dir, err))
    if (auto i = dir->FindHostName(host_name)) return std::string(dir->dos_name(*i));
  return ShortNameAlone(host_name);
}

}  // namespace quelt::dos
