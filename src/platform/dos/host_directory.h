#pragma once
// One host directory as DOS sees it: its host names in bytewise order and the
// 8.3 name of each. Internal to the DOS layer.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelt::dos {

struct HostDirectory {
  std::vector<std::string> host_names;  // bytewise order, without "." and ".."
  std::vector<std::string> dos_names;   // lined up with host_names

  // The entry whose DOS name is `name`, compared without regard to case.
  std::optional<std::size_t> FindDosName(std::string_view name) const;
  // The entry with exactly this host name.
  std::optional<std::size_t> FindHostName(std::string_view name) const;
};

// Reads and names a directory; 0 or the host's errno.
int ReadHostDirectory(const std::string& host_dir, HostDirectory& out);

// "dir/name", without doubling the slash after "/".
std::string JoinHost(std::string_view dir, std::string_view name);

// The DOS name that `host_name` has in `host_dir`; for a name that is not
// there, the name it would have alone.
std::string DosNameIn(const std::string& host_dir, std::string_view host_name);

}  // namespace quelt::dos
