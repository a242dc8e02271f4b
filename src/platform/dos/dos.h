#pragma once
// DOS services over POSIX: the program's only door to the host's files and
// processes. Above this layer everything is a DOS path (C:\FILES\TEST.ZIP),
// an 8.3 name, an attribute byte and a DOS error number.
//
// Drive C: is the host directory given at construction ("/" in the program,
// a temporary directory in tests). The current drive is always C:; another
// drive letter fails as "path not found" (3).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_errors.h"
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

class Dos;

// Which file a path names: the same for every name of one file, different
// for two files. A ~N alias names another file once the directory changes
// its order, so a name kept for a while is checked against this.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

struct DirEntry {
  std::string name;        // the 8.3 name as DOS shows it, upper case ("TEST.ZIP", "MYARCH~1.ZIP", "..")
  std::uint8_t attr = 0;
  std::uint16_t date = 0;  // packed: (year - 1980) << 9 | month << 5 | day
  std::uint16_t time = 0;  // packed: hour << 11 | minute << 5 | second / 2
  std::uint64_t size = 0;
  FileIdentity identity;   // the file the entry named when it was found
};

// State of one directory search (find first / find next).
class DirectorySearch {
 public:
  std::vector<DirEntry> matches;
  std::size_t next = 0;
};

class DirectoryCache;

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
  friend class Dos;
  int fd_ = -1;
};

// Outcome of running a child program.
struct ChildResult {
  enum class How { Exited, Signalled, NotStarted };
  How how = How::NotStarted;
  int code = 0;        // exit code, or signal number
  std::string reason;  // for NotStarted: why, in words ("file not found", "permission denied")
};

// The parameter text split at blanks; runs of blanks separate one argument.
std::vector<std::string> SplitParameters(std::string_view parameters);

class Dos {
 public:
  explicit Dos(std::string host_root = "/");
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // --- Drive and directories ---
  char CurrentDrive() const { return 'C'; }
  // Full DOS path of the current directory: "C:\" at the root, else without
  // a trailing backslash ("C:\HOME\SYSOP"). Empty when the current directory
  // can't be found (it has been removed, or lies outside the drive): it is
  // never taken for the root.
  std::string CurrentDirectory() const;
  // 0, or 3 when the directory does not exist (5 when the host refuses it).
  int ChangeDirectory(std::string_view dos_path);
  // Holds the current directory by its identity: 0, or 3 when it can't be
  // found.
  int HoldCurrentDirectory(HeldDirectory& hold) const;
  // Makes the held directory current again: 0, or 3 when it has been removed
  // meanwhile or was never held (5 when the host refuses it).
  int ReturnToDirectory(const HeldDirectory& hold);

  // --- Names ---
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

  // --- Directory search ---
  // Entries matching a mask ("*.ZIP", "*.*", "FILE_ID.DIZ", "C:\FILES\*.*")
  // by 8.3 wildcard rules. Files are found when their attributes hold no bit
  // outside `attrs` besides read-only and archive; directories only when
  // `attrs` has kDirectory (hidden ones only with kHidden). "." and ".." come
  // first in every directory but the root, then the entries in the bytewise
  // order of their host names. Returns 0 with the first entry, 18 when
  // nothing matches, or 3 when the directory does not exist.
  int FindFirst(std::string_view mask, std::uint8_t attrs, DirectorySearch& search, DirEntry& entry) const;
  int FindNext(DirectorySearch& search, DirEntry& entry) const;

  // --- Environment ---
  // Only PATH is ever read; its value in DOS form (C:\USR\BIN;C:\BIN). Empty
  // for any other name or when PATH is not set.
  std::string GetEnv(std::string_view name) const;
  // A host PATH value ("/usr/local/bin:/usr/bin") in DOS form: each entry as
  // its DOS path, joined with ";". Entries outside the drive are left out; a
  // relative entry stays relative (the empty entry is ".").
  std::string PathInDosForm(std::string_view host_value) const;
  // Tests give the host PATH value the program sees instead of the real one;
  // nothing means "not set".
  void SetHostPathVariable(std::optional<std::string> host_value);

  // --- Child programs ---
  // Runs the program at a DOS path with the parameter text split at blanks,
  // directly (never through a shell), in the current directory with the
  // environment and terminal inherited, and waits for it. A path ending in
  // ".EXE" also finds a host file of the same name without the extension.
  // SIGINT and SIGQUIT are ignored here while it runs and start with their
  // default handlers in the child. Handing the terminal over is the caller's.
  ChildResult RunChild(std::string_view program, std::string_view parameters) const;
  // The host file RunChild would start, or nothing.
  std::optional<std::string> ProgramHostPath(std::string_view program) const;

  // --- Fault injection for tests ---
  // The next `countdown`-th text-file operation of kind `op` (1 = the next
  // one) fails with `error` instead of running.
  void InjectFault(FileOp op, int error, int countdown = 1);
  void ClearFaults();
  // 0, or the injected error for this operation.
  int TakeFault(FileOp op);

  const std::string& host_root() const { return host_root_; }

 private:
  std::string host_root_;
  std::optional<std::optional<std::string>> path_override_;
  struct Faults;
  std::unique_ptr<Faults> faults_;
  std::unique_ptr<DirectoryCache> directories_;
};

}  // namespace quelt::dos
