#include "platform/dos/dos_attributes.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/dos/dos.h"

namespace quelt::dos {

namespace {

bool InGroup(gid_t gid) {
  static const std::vector<gid_t> groups = [] {
    int n = ::getgroups(0, nullptr);
    std::vector<gid_t> g(n > 0 ? n : 0);
    if (n > 0) g.resize(::getgroups(n, g.data()));
    return g;
  }();
  return gid == ::getegid() || std::find(groups.begin(), groups.end(), gid) != groups.end();
}

}  // namespace

bool UserMayWrite(const struct stat& st) {
  uid_t uid = ::geteuid();
  // Root may write anything; the owner's bit still decides what DOS shows.
  if (uid == 0 || uid == st.st_uid) return (st.st_mode & S_IWUSR) != 0;
  if (InGroup(st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

std::uint8_t AttributesOf(const struct stat& st, std::string_view host_name) {
  std::uint8_t attr = 0;
  bool dot_entry = host_name == "." || host_name == "..";
  if (!dot_entry && !host_name.empty() && host_name.front() == '.') attr |= kHidden;
  if (S_ISDIR(st.st_mode)) return attr | kDirectory;
  if (!(st.st_mode & S_IWUSR) || !UserMayWrite(st)) attr |= kReadOnly;
  if (S_ISREG(st.st_mode)) attr |= kArchive;
  return attr;
}

}  // namespace quelt::dos
