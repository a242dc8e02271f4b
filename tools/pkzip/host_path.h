#pragma once
// The host file a command-line path names: a DOS path (a drive letter or a
// backslash in it, C:\FILES\TEST.ZIP) through the DOS layer, anything else
// as a host path.
#include <optional>
#include <string>

namespace quelt::pkzip {

bool LooksLikeDosPath(const std::string& path);
// Nothing when a directory on a DOS path's way does not exist. With
// `links_followed` false, a symbolic link of the name is the name's file
// (whatever it leads to), so that it is refused where it is opened.
std::optional<std::string> HostPathOf(const std::string& path, bool links_followed = true);

}  // namespace quelt::pkzip
