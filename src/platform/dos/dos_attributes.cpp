/*
 * Derives DOS attribute bits from a host entry's stat data and name. The shorter overloads fetch
 * the current user and pass it to the full ones, where AttributesOf relies on UserMayWrite for the
 * read-only bit.
 */
#include "platform/dos/dos_attributes.h"

#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/dos/dos.h"

namespace quelt::dos {

namespace {

// The supplementary groups are read on the first call and kept for the life of the process.
bool InGroup(gid_t gid, gid_t egid) {
  static const std::vector<gid_t> groups = [] {
    int n = ::getgroups(0, nullptr);
    std::vector<gid_t> g(n > 0 ? n : 0);
    if (n > 0) g.resize(::getgroups(n, g.data()));
    return g;
  }();
  return gid == egid || std::find(groups.begin(), groups.end(), gid) != groups.end();
}

}  // namespace

UserIdentity CurrentUser() { return UserIdentity{::geteuid(), ::getegid()}; }

bool UserMayWrite(const struct stat& st, const UserIdentity& user) {
  // Root may write anything; the owner's bit still decides what DOS shows.
  if (user.uid == 0 || user.uid == st.st_uid) return (st.st_mode & S_IWUSR) != 0;
  // Just one class of bits counts, as on the host: with mode 0602 a group member may not write,
  // though others may.
  if (InGroup(st.st_gid, user.gid)) return (st.st_mode & S_IWGRP) != 0;
  return (st.st_mode & S_IWOTH) != 0;
}

bool UserMayWrite(const struct stat& st) { return UserMayWrite(st, CurrentUser()); }

std::uint8_t AttributesOf(const struct stat& st, std::string_view host_name) {
  return AttributesOf(st, host_name, CurrentUser());
}

std::uint8_t AttributesOf(const struct stat& st, std::string_view host_name, const UserIdentity& user) {
  std::uint8_t attr = 0;
  bool dot_entry = host_name == "." || host_name == "..";
  if (!dot_entry && !host_name.empty() && host_name.front() == '.') attr |= kHidden;
  // Directories return before the read-only test, so they never show read-only or archive.
  if (S_ISDIR(st.st_mode)) return attr | kDirectory;
  if (!(st.st_mode & S_IWUSR) || !UserMayWrite(st, user)) attr |= kReadOnly;
  if (S_ISREG(st.st_mode)) attr |= kArchive;
  return attr;
}

}  // namespace quelt::dos
