#pragma once
// A new version of a file, written beside it and put in its place in one
// rename once it is on the disk: at every moment, after a kill or a power
// loss, the name holds the old file or the new one. The new file keeps the
// old one's owner, group, mode, ACL and extended attributes.
//
// The content is written into an unnamed file (O_TMPFILE) where the file
// system has one, so a killed writer leaves no name behind; it gets a name
// only for the rename. That name, and the temporary name used where there
// are no unnamed files, is kLeftoverPrefix, the file's own inode number and
// an attempt number, held under an flock for as long as its writer lives: a
// later Begin in that directory, run as the file's owner, removes it once it
// can take the lock. A file of a like name that is not so marked, or is
// another user's, is never removed: the area is written by others too.
#include <sys/stat.h>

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
  // Whether the last commit's failure came after the new file took NAME:
  // only the directory's flush failed.
  bool directory_flush_failed() const { return directory_flush_failed_; }

  // Flushes the content, gives the file the old one's owner, group, mode,
  // ACL and xattrs, makes it NAME in one rename and flushes the directory.
  // 0, or an errno value; on a failure the old file is as it was, except
  // where directory_flush_failed(): the rename was made, but the directory
  // could not be flushed, so the new name may not outlive a power loss.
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
  int MarkTemporaryName();
  int FlushDirectory();
  void Forget();

  UniqueFd dir_;  // the directory the new file goes in, readable for its flush
  std::string name_;
  UniqueFd file_;
  UniqueFd old_;  // the file replaced (O_PATH), for its attributes
  struct stat old_stat_ {};
  bool has_old_ = false;
  bool check_identity_ = false;  // the caller named the file it means to replace
  bool attributes_failed_ = false;
  bool directory_flush_failed_ = false;
  bool unnamed_ = false;   // file_ is an O_TMPFILE without a name yet
  std::string temp_name_;  // its temporary name in dir_, while it has one
};

// Removes the names killed writers of this user left in the directory:
// each marked one (see above) whose lock can be taken. Begin calls it. The
// number of names removed.
int SweepLeftovers(int dir_fd);

}  // namespace quelt::io
