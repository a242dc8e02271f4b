// DOS paths to host paths and back, component by component, and what an
// existing name names.
#include "platform/dos/drive.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/dos/dos_attributes.h"
#include "platform/dos/dos_names.h"
#include "platform/dos/host_directory.h"

namespace quelt::dos {

namespace {

// The drive root as the host names it after symbolic links, so it compares
// with what getcwd() reports.
std::string CanonicalRoot(std::string root) {
  char buf[PATH_MAX];
  if (::realpath(root.c_str(), buf) != nullptr) return buf;
  return root;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string> SplitAt(std::string_view s, bool (*is_sep)(char)) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= s.size(); ++i) {
    if (i == s.size() || is_sep(s[i])) {
      if (i > start) parts.emplace_back(s.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool IsSlash(char c) { return c == '/'; }

std::string RootJoin(const std::string& root, const std::vector<std::string>& components) {
  std::string path = root;
  for (const auto& c : components) path = JoinHost(path, c);
  return path;
}

// The host name in `host_dir` that the DOS component `piece` names: the exact
// host name first, else the entry whose DOS name it is. Only an alias holds a
// "~", so any other name is the first case form of its capitals, looked up
// directly; only a "~" name needs the directory read and named.
std::optional<std::string> LookupComponent(DirectoryCache& cache, const std::string& host_dir,
                                           const std::string& piece) {
  struct stat st;
  if (::lstat(JoinHost(host_dir, piece).c_str(), &st) == 0) return piece;
  if (piece.find('~') == std::string::npos) {
    std::string upper = UpperAscii(piece);
    if (!IsValidShortName(upper)) return std::nullopt;
    return FirstCaseForm(host_dir, upper);
  }
  int err = 0;
  auto dir = cache.Get(host_dir, err);
  if (!dir) return std::nullopt;
  if (auto i = dir->FindDosName(piece)) return std::string(dir->host_name(*i));
  return std::nullopt;
}

std::string HostCwd() {
  char buf[PATH_MAX];
  if (::getcwd(buf, sizeof buf) == nullptr) return {};
  return buf;
}

// The root without a trailing slash, or "/".
std::string NormalRoot(const std::string& root) {
  std::string r = root.empty() ? "/" : root;
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

// Components of an absolute host path below the root, or nothing when the
// path lies outside it. "." and ".." are resolved as written.
std::optional<std::vector<std::string>> ComponentsBelowRoot(const std::string& root, std::string_view host_path) {
  std::vector<std::string> normal;
  for (auto& c : SplitAt(host_path, IsSlash)) {
    if (c == ".") continue;
    if (c == "..") {
      if (!normal.empty()) normal.pop_back();
      continue;
    }
    normal.push_back(std::move(c));
  }
  auto root_parts = SplitAt(root, IsSlash);
  if (normal.size() < root_parts.size()) return std::nullopt;
  for (std::size_t i = 0; i < root_parts.size(); ++i)
    if (normal[i] != root_parts[i]) return std::nullopt;
  normal.erase(normal.begin(), normal.begin() + static_cast<std::ptrdiff_t>(root_parts.size()));
  return normal;
}

// The current directory's components below the root, or nothing when it has
// been removed or lies outside the drive.
std::optional<std::vector<std::string>> CurrentComponents(const std::string& root) {
  std::string cwd = HostCwd();
  if (cwd.empty()) return std::nullopt;
  return ComponentsBelowRoot(root, cwd);
}

}  // namespace

Drive::Drive(std::string host_root)
    : host_root_(CanonicalRoot(std::move(host_root))), directories_(std::make_unique<DirectoryCache>()) {}
Drive::~Drive() = default;

std::optional<std::string> Drive::HostPath(std::string_view dos_path) const {
  // A NUL would end the host's name early and make it name a shorter path.
  if (dos_path.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string root = NormalRoot(host_root_);
  std::string_view rest = dos_path;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (rest[0] != 'C' && rest[0] != 'c') return std::nullopt;
    rest.remove_prefix(2);
  }
  std::vector<std::string> components;
  if (rest.empty() || !IsSeparator(rest.front())) {
    // A relative name needs the current directory; when it is gone, the name
    // names nothing (never a name in the root).
    auto below = CurrentComponents(root);
    if (!below) return std::nullopt;
    components = std::move(*below);
  }
  auto pieces = SplitAt(rest, IsSeparator);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    if (piece == ".") continue;
    if (piece == "..") {
      if (!components.empty()) components.pop_back();
      continue;
    }
    auto host = LookupComponent(*directories_, RootJoin(root, components), piece);
    if (host) {
      components.push_back(std::move(*host));
    } else if (i + 1 == pieces.size()) {
      components.push_back(piece);  // a name still to be made
    } else {
      return std::nullopt;
    }
  }
  return RootJoin(root, components);
}

std::optional<std::string> Drive::DosPathOf(std::string_view host_path) const {
  const std::string root = NormalRoot(host_root_);
  std::string absolute(host_path);
  if (absolute.empty() || absolute.front() != '/') {
    std::string cwd = HostCwd();
    if (cwd.empty()) return std::nullopt;
    absolute = JoinHost(cwd, absolute);
  }
  auto components = ComponentsBelowRoot(root, absolute);
  if (!components) return std::nullopt;
  std::string dos = "C:\\";
  std::string host_dir = root;
  for (std::size_t i = 0; i < components->size(); ++i) {
    const std::string& c = (*components)[i];
    if (i > 0) dos += '\\';
    dos += DosNameIn(*directories_, host_dir, c);
    host_dir = JoinHost(host_dir, c);
  }
  return dos;
}

std::optional<std::uint8_t> Drive::GetAttributes(std::string_view dos_path) const {
  auto host = HostPath(dos_path);
  struct stat st;
  // stat follows a symbolic link: one that names nothing is no entry.
  if (!host || ::stat(host->c_str(), &st) != 0) return std::nullopt;
  std::size_t slash = host->find_last_of('/');
  std::string_view name =
      slash == std::string::npos ? std::string_view(*host) : std::string_view(*host).substr(slash + 1);
  if (HostPath("\\") == host) name = {};  // the root is a plain directory
  return AttributesOf(st, name);
}

FileIdentity IdentityOf(const struct stat& st) {
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileIdentity> Drive::IdentifyFile(std::string_view dos_path) const {
  auto host = HostPath(dos_path);
  struct stat st;
  if (!host || ::stat(host->c_str(), &st) != 0) return std::nullopt;
  return IdentityOf(st);
}

}  // namespace quelt::dos
