#pragma once
// Whether two stat results describe one file: the same device and inode,
// whatever names or descriptors they were taken through.
#include <sys/stat.h>

namespace quelt::io {

inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace quelt::io
