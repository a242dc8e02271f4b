#pragma once
// Who may use a file, carried from an old file to its new version: owner,
// group, mode bits, the access ACL and every other extended attribute.
#include <sys/stat.h>

namespace quelt::io {

// Gives `to` (open for writing) the owner, group, mode, ACL and extended
// attributes of `from` (any descriptor of it, O_PATH too; `from_stat` its
// fstat). The mode is set before the ACL, whose mask then sets the group
// bits as they were: a mode set after the ACL would put the mask into the
// owning group's bits. Attributes that `to` has and `from` lacks (an ACL
// inherited from the directory) are removed. 0, or the errno of the first
// attribute that can't be given, in which case the caller keeps the old
// file.
int CopyFileAttributes(int from, const struct stat& from_stat, int to);

}  // namespace quelt::io
