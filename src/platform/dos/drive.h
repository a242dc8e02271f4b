#pragma once
// Drive C: over a host directory ("/" in the program, a temporary directory in
// tests): the host path a DOS path names and the DOS path of a host path,
// component by component, and what an existing name names. The current
// drive is always C:; another drive letter fails as "path not found" (3).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct stat;  // the host's record of a file

namespace quelt::dos {

class DirectoryCache;

// Which file a path names: the same for every name of one file, different
// for two files. A ~N alias names another file once the directory changes
// its order, so a name kept for a while is checked against this.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
// The identity of the file a host stat describes.
FileIdentity IdentityOf(const struct stat& st);

class Drive {
 public:
  explicit Drive(std::string host_root = "/");
  ~Drive();
  Drive(const Drive&) = delete;
  Drive& operator=(const Drive&) = delete;

  char CurrentDrive() const { return 'C'; }
  const std::string& host_root() const { return host_root_; }

  // The host path a DOS path (absolute, or relative to the current
  // directory) names. For a name that does not exist yet, the resolved parent
  // with the last component as given; nothing when a directory on the way
  // does not exist, when a relative path meets a current directory that
  // can't be found, or when the path holds a NUL (no DOS name does).
  std::optional<std::string> HostPath(std::string_view dos_path) const;
  // The DOS path of a host path under the drive's root.
  std::optional<std::string> DosPathOf(std::string_view host_path) const;
  // Attributes of an existing entry, or nothing.
  std::optional<std::uint8_t> GetAttributes(std::string_view dos_path) const;
  // The identity of the file a path names now, or nothing when it names none.
  std::optional<FileIdentity> IdentifyFile(std::string_view dos_path) const;

  // The named directories kept between lookups, for the DOS layer's services.
  DirectoryCache& directory_cache() const { return *directories_; }

 private:
  std::string host_root_;
  std::unique_ptr<DirectoryCache> directories_;
};

}  // namespace quelt::dos
