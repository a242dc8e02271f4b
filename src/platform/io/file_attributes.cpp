#include "platform/io/file_attributes.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace quelt::io {
namespace {

// An O_PATH descriptor takes no f*xattr call; its /proc name reaches the
// same file through the kernel's own link.
std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// The names of a file's extended attributes; empty where the file system
// keeps none. 0, or an errno value.
int ListNames(int fd, bool by_path, std::vector<std::string>& out) {
  std::string path = ProcName(fd);
  std::vector<char> buffer;
  for (;;) {
    ssize_t n = by_path ? ::listxattr(path.c_str(), nullptr, 0) : ::flistxattr(fd, nullptr, 0);
    if (n < 0) return errno == ENOTSUP ? 0 : errno;
    buffer.resize(static_cast<std::size_t>(n) + 1);
    n = by_path ? ::listxattr(path.c_str(), buffer.data(), buffer.size())
                : ::flistxattr(fd, buffer.data(), buffer.size());
    if (n < 0 && errno == ERANGE) continue;  // grew meanwhile
    if (n < 0) return errno;
    for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
      std::string name(buffer.data() + at);
      at += name.size() + 1;
      if (!name.empty()) out.push_back(std::move(name));
    }
    return 0;
  }
}

// One attribute's value; ENODATA when it went meanwhile.
int ValueOf(int fd, bool by_path, const std::string& name, std::vector<char>& out) {
  std::string path = ProcName(fd);
  for (;;) {
    ssize_t n =
        by_path ? ::getxattr(path.c_str(), name.c_str(), nullptr, 0) : ::fgetxattr(fd, name.c_str(), nullptr, 0);
    if (n < 0) return errno;
    out.resize(static_cast<std::size_t>(n));
    n = by_path ? ::getxattr(path.c_str(), name.c_str(), out.data(), out.size())
                : ::fgetxattr(fd, name.c_str(), out.data(), out.size());
    if (n < 0 && errno == ERANGE) continue;
    if (n < 0) return errno;
    out.resize(static_cast<std::size_t>(n));
    return 0;
  }
}

}  // namespace

int CopyFileAttributes(int from, const struct stat& from_stat, int to) {
  struct stat now {};
  if (::fstat(to, &now) != 0) return errno;
  if ((now.st_uid != from_stat.st_uid || now.st_gid != from_stat.st_gid) &&
      ::fchown(to, from_stat.st_uid, from_stat.st_gid) != 0)
    return errno;

  // The old file is read through its /proc name, which serves O_PATH
  // descriptors and readable ones alike.
  std::vector<std::string> old_names, new_names;
  if (int err = ListNames(from, true, old_names)) return err;
  if (int err = ListNames(to, false, new_names)) return err;
  for (const std::string& n : new_names)
    if (std::find(old_names.begin(), old_names.end(), n) == old_names.end() && ::fremovexattr(to, n.c_str()) != 0 &&
        errno != ENODATA)
      return errno;

  // The mode after the owner (a change of owner clears set-id bits), and
  // before the ACL (whose mask then becomes the group bits, as it was).
  if (::fchmod(to, from_stat.st_mode & 07777) != 0) return errno;

  std::vector<char> old_value, new_value;
  for (const std::string& n : old_names) {
    int err = ValueOf(from, true, n, old_value);
    if (err == ENODATA) continue;
    if (err != 0) return err;
    // An attribute the new file already holds as it is (a security label
    // the kernel gave it) is left alone: setting it may need a privilege.
    if (ValueOf(to, false, n, new_value) == 0 && new_value == old_value) continue;
    if (::fsetxattr(to, n.c_str(), old_value.data(), old_value.size(), 0) != 0) return errno;
  }
  return 0;
}

}  // namespace quelt::io
