#pragma once
// A host path taken apart into the directory it names a file in and that
// file's last name, for every layer that opens the directory and then works
// on the name inside it.
#include <string>
#include <string_view>

namespace quelt::io {

struct HostPathParts {
  std::string directory;  // "." for a bare name, "/" for a name at the root
  std::string name;       // what follows the last slash
};

HostPathParts SplitHostPath(std::string_view path);

}  // namespace quelt::io
