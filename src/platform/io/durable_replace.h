#pragma once
// A new version of a file, written beside it and put in its place in one
// rename once it is on the disk: at every moment, after a kill or a power
// loss, the name holds the old file or the new one. The new file keeps the
// old one's owner, group, mode, ACL and extended attributes.
//
// The content is written into an unnamed file (O_TMPFILE) where the file
// system has one, so a killed writer leaves no name behind; it gets a name
// only for the rename. That name, and the temporary name used where there
// are no unnamed files, start with kLeftoverPrefix and are held under an
// flock for as long as their writer lives: a later Begin in that directory
// removes every such name whose lock it can take.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/io/unique_fd.h"

namespace quelt::io {

// What happens when NAME is a symbolic link.
enum class LinkPolicy {
  ReplaceLink,       // the link itself is replaced by a fresh file that takes nothing from its target
  WriteThroughLink,  // the link's final target is replaced in its own directory; the link stays
};

inline constexpr std::string_view kLeftoverPrefix = ".quelt-tmp-";

class Replacement {
 public:
  Replacement() = default;
  ~Replacement();
  Replacement(Replacement&&) noexcept;
  Replacement& operator=(Replacement&&) noexcept;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Starts a new version of NAME in the directory held open as DIR_FD
  // (O_PATH is enough). `expected`, where given, is the file the caller
  // has open and means to replace: Begin and Commit fail with ESTALE when
  // the name no longer leads to it, and its owner, mode, ACL and xattrs are
  // the ones kept. A missing NAME (or a dangling link written through) gets
  // a new file: 0666 less the umask, or the directory's default ACL. 0, or
  // an errno value: EISDIR for a directory, EINVAL for another file that is
  // not a regular file, ELOOP for a chain of more than 40 links.
  static int Begin(int dir_fd, std::string_view name, LinkPolicy policy, Replacement& out,
                   const struct stat* expected = nullptr);

  // Where the new content goes, from offset 0.
  int fd() const { return file_.get(); }
  // Whether an old file is replaced (false: NAME is new).
  bool replaces() const { return has_old_; }
  // The directory and name the new file takes: the final target's when a
  // link is written through.
  int directory() const { return dir_.get(); }
  const std::string& name() const { return name_; }
  // Whether the last failure was in giving the new file the old one's
  // owner, group, mode, ACL or xattrs (Begin leaves that much in `out`).
  bool attributes_failed() const { return attributes_failed_; }

  // Flushes the content, gives the file the old one's owner, group, mode,
  // ACL and xattrs, makes it NAME in one rename and flushes the directory.
  // 0, or an errno value; on a failure the old file is as it was (a failed
  // directory flush alone is reported after the rename, as EIO).
  int Commit();
  // As Commit, but only where NAME does not exist yet: EEXIST when another
  // writer made it first, and nothing changes.
  int CommitIfAbsent();

 private:
  int FindTarget(LinkPolicy policy);
  int FollowLink(const struct stat& st);
  int OpenOld(const struct stat& st);
  int CheckExpected(const struct stat* expected);
  int MakeNewFile();
  int MakeTemporaryFile(mode_t mode);
  int Prepare();
  int NameTemporary();
  void Forget();

  UniqueFd dir_;  // the directory the new file goes in, readable for its flush
  std::string name_;
  UniqueFd file_;
  UniqueFd old_;  // the file replaced (O_PATH), for its attributes
  struct stat old_stat_ {};
  bool has_old_ = false;
  bool check_identity_ = false;  // the caller named the file it means to replace
  bool attributes_failed_ = false;
  bool unnamed_ = false;   // file_ is an O_TMPFILE without a name yet
  std::string temp_name_;  // its temporary name in dir_, while it has one
};

// Removes the names a killed writer left in the directory (kLeftoverPrefix,
// and the older saver's ".quelt-save-XXXXXX") whose lock can be taken.
// Begin calls it. A program that has names of its own to remove as well
// lists the directory once, through RemoveUnlockedFiles with IsLeftoverName
// among what it matches. The number of names removed.
int SweepLeftovers(int dir_fd);
// Whether NAME is one that SweepLeftovers looks at.
bool IsLeftoverName(std::string_view name);

// Removes, in the directory held as DIR_FD, each regular file whose name
// `matches`, that no live writer holds locked (its flock can be taken), that
// `removable` accepts as open and locked, and that its name still names
// then. One listing of the directory, however many kinds of name `matches`
// takes in. The number of names removed.
int RemoveUnlockedFiles(
    int dir_fd, const std::function<bool(std::string_view name)>& matches,
    const std::function<bool(std::string_view name, int fd, const struct stat& st)>& removable = {});

}  // namespace quelt::io
