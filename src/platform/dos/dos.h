#pragma once
// DOS services over POSIX: the program's only door to the host's files and
// processes. Above this layer everything is a DOS path (C:\FILES\TEST.ZIP),
// an 8.3 name, an attribute byte and a DOS error number.
//
// The DOS layer is drive C: (its names, drive.h) with the services that work
// on it: the current directory, directory search, the environment and child
// programs, each in a header of its own. Text files (text_file.h) open on it.
#include <cstdint>

#include "platform/dos/child_programs.h"
#include "platform/dos/current_directory.h"
#include "platform/dos/dos_errors.h"
#include "platform/dos/drive.h"
#include "platform/dos/environment.h"
#include "platform/dos/file_faults.h"
#include "platform/dos/file_finder.h"
#include "platform/base/file_attributes.h"

namespace quelt::dos {

// Attribute bits of a directory entry.
inline constexpr std::uint8_t kReadOnly = file_attr::kReadOnly;
inline constexpr std::uint8_t kHidden = file_attr::kHidden;
inline constexpr std::uint8_t kSystem = file_attr::kSystem;
inline constexpr std::uint8_t kVolumeLabel = file_attr::kVolumeLabel;
inline constexpr std::uint8_t kDirectory = file_attr::kDirectory;
inline constexpr std::uint8_t kArchive = file_attr::kArchive;
inline constexpr std::uint8_t kAnyAttribute = file_attr::kAll;

class Dos : public Drive {
 public:
  // `faults`, when given, is asked before every text-file operation (tests).
  explicit Dos(std::string host_root = "/", FileFaults* faults = nullptr)
      : Drive(std::move(host_root)), faults_(faults) {}
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  CurrentDirectory current_dir{*this};
  FileFinder finder{*this};
  Environment environment{*this};
  ChildPrograms programs{*this};

 private:
  friend class TextFile;
  int TakeFault(FileOp op) const { return faults_ != nullptr ? faults_->Take(op) : 0; }
  FileFaults* faults_;
};

}  // namespace quelt::dos
