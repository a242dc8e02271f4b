#pragma once
// One host directory as DOS sees it: its host names in bytewise order and the
// 8.3 name of each. Internal to the DOS layer.
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quelt::dos {

// The names are held in one block of text, each host name and its DOS name
// ended by a NUL, so a large directory costs little more than its names.
class HostDirectory {
 public:
  std::size_t size() const { return start_.size(); }
  // NUL-terminated, for the host's calls.
  const char* host_name_c(std::size_t i) const { return text_.data() + start_[i]; }
  std::string_view host_name(std::size_t i) const { return host_name_c(i); }
  std::string_view dos_name(std::size_t i) const;
  // What the directory said the entry is (DT_DIR, DT_REG, DT_LNK, ...) when
  // it was read, or DT_UNKNOWN: a hint, to be checked by looking.
  unsigned char type_hint(std::size_t i) const { return types_[i]; }

  // The entry whose DOS name is `name`, compared without regard to case.
  std::optional<std::size_t> FindDosName(std::string_view name) const;
  // The entry with exactly this host name.
  std::optional<std::size_t> FindHostName(std::string_view name) const;

 private:
  friend int ReadHostDirectory(const std::string& host_dir, HostDirectory& out);
  std::string text_;                   // per entry: host name, NUL, DOS name, NUL
  std::vector<std::uint32_t> start_;   // where each entry starts, in host-name order
  std::vector<std::uint32_t> by_dos_;  // the entries in the order of their DOS names
  std::vector<unsigned char> types_;   // in host-name order
};

// Reads and names a directory; 0 or the host's errno.
int ReadHostDirectory(const std::string& host_dir, HostDirectory& out);

// "dir/name", without doubling the slash after "/".
std::string JoinHost(std::string_view dir, std::string_view name);

// The host name in `host_dir` that is the bytewise first of those whose
// upper-case form is `upper` (a valid 8.3 name), and so the one that DOS
// shows as `upper`: found by looking up each case form in bytewise order, at
// a cost that does not grow with the directory. Forms from `below` on are
// not looked at (so "the one before this name" can be asked).
std::optional<std::string> FirstCaseForm(const std::string& host_dir, std::string_view upper,
                                         std::string_view below = {});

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
