#pragma once
// One host directory as DOS sees it: its host names in bytewise order and the
// 8.3 name of each. Internal to the DOS layer.
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <unordered_map>
#include <string>
#include <string_view>
#include <vector>

namespace quelt::dos {

struct HostDirectory {
  std::vector<std::string> host_names;  // bytewise order, without "." and ".."
  std::vector<std::string> dos_names;   // lined up with host_names
  std::unordered_map<std::string, std::size_t> by_dos_name;

  // The entry whose DOS name is `name`, compared without regard to case.
  std::optional<std::size_t> FindDosName(std::string_view name) const;
  // The entry with exactly this host name.
  std::optional<std::size_t> FindHostName(std::string_view name) const;
};

// Reads and names a directory; 0 or the host's errno.
int ReadHostDirectory(const std::string& host_dir, HostDirectory& out);

// "dir/name", without doubling the slash after "/".
std::string JoinHost(std::string_view dir, std::string_view name);

// Named directories kept between lookups, so resolving many names of one
// large directory does not read and name it each time. A directory is read
// again whenever its identity or change times differ; a listing taken within
// two seconds of the directory's last change is not reused at all, because a
// change in the same clock tick would leave its times as they were.
class DirectoryCache {
 public:
  // The named directory, or nothing with the host's errno in `err`.
  std::shared_ptr<const HostDirectory> Get(const std::string& host_dir, int& err);

 private:
  struct Slot {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime{};
    timespec ctime{};
    std::shared_ptr<const HostDirectory> dir;
  };
  std::unordered_map<std::string, Slot> slots_;
};

// The DOS name that `host_name` has in `host_dir`; for a name that is not
// there, the name it would have alone.
std::string DosNameIn(DirectoryCache& cache, const std::string& host_dir, std::string_view host_name);

}  // namespace quelt::dos
