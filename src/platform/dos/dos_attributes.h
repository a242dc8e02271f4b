#pragma once
// What a DOS program sees of a host entry: its attribute byte and its
// modification time packed as DOS date and time.
#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <string_view>

namespace quelt::dos {

// Directory from the file type; read-only when the owner may not write it or
// this user may not (as root the owner's write bit decides); hidden when the
// host name starts with "."; archive on every regular file. "." and ".." are
// plain directories.
std::uint8_t AttributesOf(const struct stat& st, std::string_view host_name);

// True when the permission bits let this process's user write the entry.
bool UserMayWrite(const struct stat& st);

// Local time packed as DOS keeps it; times before 1980 or after 2107 are
// held at the ends of DOS's range.
std::uint16_t PackDate(std::time_t t);
std::uint16_t PackTime(std::time_t t);

}  // namespace quelt::dos
