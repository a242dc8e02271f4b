#pragma once
// The current directory: the host's, shown as a DOS path; changing it
// changes the host's. A directory can be held by what it is, to go back to.
#include <string>
#include <string_view>

#include "platform/dos/dos_result.h"
#include "platform/dos/drive.h"

namespace quelt::dos {

// A directory held by what it is, not by its name: an open handle on it. A
// DOS name can come to name another directory while the program waits (a new
// sibling that sorts before a long name takes its ~1 alias); going back
// through the handle lands in that very directory wherever it is now, and
// fails when it has been removed.
class HeldDirectory {
 public:
  HeldDirectory() = default;
  ~HeldDirectory();
  HeldDirectory(const HeldDirectory&) = delete;
  HeldDirectory& operator=(const HeldDirectory&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  friend class CurrentDirectory;
  int fd_ = -1;
};

class CurrentDirectory {
 public:
  explicit CurrentDirectory(const Drive& drive) : drive_(drive) {}

  // Full DOS path of the current directory: "C:\" at the root, else without
  // a trailing backslash ("C:\HOME\SYSOP"). Empty when the current directory
  // can't be found (it has been removed, or lies outside the drive): it is
  // never taken for the root.
  std::string Path() const;
  // Why Path() is empty, in words ("it has been removed", "it lies deeper
  // than the 4096 bytes a path may hold on this host", "it lies outside
  // drive C:"); empty when it is not.
  std::string WhyNotFound() const;
  // Fails with 3 when the directory does not exist (5 when the host refuses
  // it).
  Result<> Change(std::string_view dos_path);
  // Holds the current directory by its identity; fails with 3 when it can't
  // be found.
  Result<> Hold(HeldDirectory& hold) const;
  // Makes the held directory current again; fails with 3 when it has been
  // removed meanwhile or was never held (5 when the host refuses it).
  Result<> ReturnTo(const HeldDirectory& hold);

 private:
  const Drive& drive_;
};

}  // namespace quelt::dos
