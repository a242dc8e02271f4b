/*
 * Cuts a path at its last slash: "/x" gives "/" and "x", "a/" gives an empty name.
 */
#include "platform/io/host_path.h"

namespace quelt::io {

HostPathParts SplitHostPath(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {".", std::string(path)};
  return {std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash)), std::string(path.substr(slash + 1))};
}

}  // namespace quelt::io
