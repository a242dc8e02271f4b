#pragma once
// What a DOS program sees of a host entry's attributes.
#include <sys/stat.h>

#include <cstdint>
#include <string_view>

namespace quelt::dos {

// Who this process is, for the write permission: asked of the host once and
// passed along, so a search of many entries asks once.
struct UserIdentity {
  uid_t uid = 0;
  gid_t gid = 0;
};
UserIdentity CurrentUser();

// Directory from the file type; read-only when the owner may not write it or
// this user may not (as root the owner's write bit decides); hidden when the
// host name starts with "."; archive on every regular file. "." and ".." are
// plain directories.
std::uint8_t AttributesOf(const struct stat& st, std::string_view host_name);
std::uint8_t AttributesOf(const struct stat& st, std::string_view host_name, const UserIdentity& user);

// True when the permission bits let this process's user write the entry.
bool UserMayWrite(const struct stat& st);
bool UserMayWrite(const struct stat& st, const UserIdentity& user);

}  // namespace quelt::dos
