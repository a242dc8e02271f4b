#pragma once
// A file held by what it is, not by its name: an open handle (O_PATH, which
// reads nothing and blocks nothing). A name kept for a while can come to
// name another file, or none (an upload that sorts first takes a ~N alias);
// the handle still tells where the file is now.
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/drive.h"
#include "platform/io/unique_fd.h"

namespace quelt::dos {

class HeldFile {
 public:
  // Holds the file `dos_path` names now, when it is `expected`; true when
  // held. What was held before is let go either way.
  bool Hold(const Drive& drive, std::string_view dos_path, const FileIdentity& expected);
  // Holds the file open as `fd`, whose identity is `identity`.
  void Adopt(io::UniqueFd fd, const FileIdentity& identity);
  void Release() { fd_.reset(); }
  bool held() const { return fd_.valid(); }
  // The held file's identity: while it is held, no other file can take it.
  std::optional<FileIdentity> identity() const { return held() ? std::optional(identity_) : std::nullopt; }
  // The DOS path that names the held file now, or nothing when it is not
  // held, has been removed, or lies outside the drive.
  std::optional<std::string> WhereNow(const Drive& drive) const;

 private:
  io::UniqueFd fd_;
  FileIdentity identity_;
};

}  // namespace quelt::dos
