/*
 * Checks, in a real temporary directory, that a file's new version is written in full before it
 * takes the name, and what it then keeps of the old file. The usual path is Begin with a directory
 * descriptor, a name and a link policy, then WriteAll into the descriptor Begin provides, then
 * Commit or CommitIfAbsent; results are errno values, with 0 for success. The directory is listed
 * afterwards, because a stray temporary name counts as a failure. Steps that cannot be undone in
 * the test process, such as a kill, a change of user or a broken fsync, run in a forked child that
 * reports through its exit status.
 */
#include "platform/io/durable_replace.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "platform/io/fd_io.h"
#include "support/file_checks.h"
#include "support/temp_dir.h"

namespace quelt::io {
namespace {

namespace fs = std::filesystem;

// Error output is merged into the result, so a silent success of setfacl compares equal to an
// empty string and a failure shows its message in the test log.
std::string Shell(const std::string& command) {
  std::string out;
  if (std::FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
    std::array<char, 4096> b{};
    while (std::size_t n = std::fread(b.data(), 1, b.size(), p)) out.append(b.data(), n);
    ::pclose(p);
  }
  return out;
}

using quelt::testing::HaveAclTools;
using quelt::testing::Lstat;
using quelt::testing::Names;

class DurableReplaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_PATH gives a descriptor that can only serve as the starting point for looking up names,
    // not for reading the directory or flushing it.
    dir_fd = UniqueFd(::open(dir.path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(dir_fd.valid());
  }
  // Writes `text` as the new version of `name` and commits it: 0 or errno.
  int Replace(const std::string& name, LinkPolicy policy, const std::string& text) {
    // On an early return r is destroyed uncommitted, which leaves the old file in place and no new
    // name.
    Replacement r;
    if (int err = Replacement::Begin(dir_fd.get(), name, policy, r)) return err;
    if (int err = WriteAll(r.fd(), text)) return err;
    return r.Commit();
  }
  // Members are destroyed in reverse order, so dir_fd is closed before the directory object goes;
  // keep this order.
  testing::TempDir dir;
  UniqueFd dir_fd;
};

TEST_F(DurableReplaceTest, ANewVersionTakesTheNameAndKeepsOwnerGroupModeAndXattrs) {
  auto p = dir.Write("DATA.TXT", "old");
  ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  // Only root may give a file away; run unprivileged, the file keeps its
  // writer as owner and the rest is checked all the same.
  const bool root = ::geteuid() == 0;
  const uid_t owner = root ? 65534 : ::geteuid();
  const gid_t group = root ? 65534 : ::getegid();
  ASSERT_EQ(::chown(p.c_str(), owner, group), 0);
  ASSERT_EQ(::setxattr(p.c_str(), "user.origin", "upload", 6, 0), 0);
  struct stat before = Lstat(p);
  ASSERT_EQ(Replace("DATA.TXT", LinkPolicy::ReplaceLink, "new"), 0);
  struct stat after = Lstat(p);
  EXPECT_EQ(dir.Read("DATA.TXT"), "new");
  EXPECT_NE(after.st_ino, before.st_ino);  // a new file, renamed in
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, owner);
  EXPECT_EQ(after.st_gid, group);
  // The attribute is stored as six bytes without a terminating zero. The zeroed buffer supplies
  // one for the string comparison below.
  char value[16] = {};
  EXPECT_EQ(::getxattr(p.c_str(), "user.origin", value, sizeof value), 6);
  EXPECT_STREQ(value, "upload");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"DATA.TXT"});
}

TEST_F(DurableReplaceTest, TheAclIsKeptAndTheOwningGroupGainsNoWrite) {
  if (!HaveAclTools()) GTEST_SKIP() << "setfacl and getfacl (package acl) are not installed";
  auto p = dir.Write("AREA.ZIP", "old");
  ASSERT_EQ(::chmod(p.c_str(), 0640), 0);
  // A named user with write access makes the mask rw-, which the group
  // bits of the mode show; the owning group itself may only read.
  ASSERT_EQ(Shell("setfacl -m u:nobody:rw " + p.string()), "");
  std::string acl = Shell("getfacl -cp " + p.string());
  ASSERT_NE(acl.find("user:nobody:rw-"), std::string::npos) << acl;
  // These two checks make sure the case is a real one. With the mask at rw- the mode reads 0660
  // although the owning group may only read, so a new version given the mode alone would let that
  // group write.
  ASSERT_NE(acl.find("group::r--"), std::string::npos) << acl;
  ASSERT_EQ(Replace("AREA.ZIP", LinkPolicy::ReplaceLink, "new"), 0);
  EXPECT_EQ(dir.Read("AREA.ZIP"), "new");
  EXPECT_EQ(Shell("getfacl -cp " + p.string()), acl);
}

TEST_F(DurableReplaceTest, AnAclTheDirectoryWouldGiveANewFileIsNotAddedToAReplacedOne) {
  if (!HaveAclTools()) GTEST_SKIP() << "setfacl and getfacl (package acl) are not installed";
  auto p = dir.Write("PLAIN.TXT", "old");
  ASSERT_EQ(::chmod(p.c_str(), 0600), 0);
  // With -d this sets the directory's default ACL, which the kernel applies to files created in
  // it. The new version is such a file, so the inherited entry must be gone by the time it has the
  // name.
  ASSERT_EQ(Shell("setfacl -d -m u:nobody:rwx " + dir.path().string()), "");
  ASSERT_EQ(Replace("PLAIN.TXT", LinkPolicy::ReplaceLink, "new"), 0);
  EXPECT_EQ(Shell("getfacl -cp " + p.string()).find("nobody"), std::string::npos);
  EXPECT_EQ(Lstat(p).st_mode & 07777, 0600u);
}

TEST_F(DurableReplaceTest, ANewFileHasTheUsualModeOfANewFile) {
  // 0666 without the bits of 027 is 0640. The umask belongs to the whole process, so it is put
  // back before an assertion can leave the test.
  mode_t old_mask = ::umask(027);
  int err = Replace("NEW.TXT", LinkPolicy::ReplaceLink, "made");
  ::umask(old_mask);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(dir.Read("NEW.TXT"), "made");
  EXPECT_EQ(Lstat(dir.path() / "NEW.TXT").st_mode & 07777, 0640u);
}

TEST_F(DurableReplaceTest, ReplaceLinkPutsAFreshFileWhereTheLinkWasAndLeavesTheTarget) {
  auto secret = dir.Write("secret", "shadow");
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  fs::create_symlink("secret", dir.path() / "FILE_ID.DIZ");
  // Under this umask a fresh file gets 0644, which differs from the target's 0600, so a mode
  // copied through the link would be noticed.
  mode_t old_mask = ::umask(022);
  int err = Replace("FILE_ID.DIZ", LinkPolicy::ReplaceLink, "text");
  ::umask(old_mask);
  ASSERT_EQ(err, 0);
  struct stat st = Lstat(dir.path() / "FILE_ID.DIZ");
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0644u);  // nothing taken from the target
  EXPECT_EQ(dir.Read("FILE_ID.DIZ"), "text");
  EXPECT_EQ(dir.Read("secret"), "shadow");
}

TEST_F(DurableReplaceTest, WriteThroughLinkReplacesTheFinalTargetOfAChainAndKeepsEveryLink) {
  // QUELT.CFG -> conf/link -> ../shared/real.cfg, one link relative to a
  // subdirectory and one to the link's own directory.
  auto real = dir.Write("shared/real.cfg", "old settings");
  // 0604 is not a mode that a common umask gives a new file, so finding it at the end shows that
  // it was taken from the old target.
  ASSERT_EQ(::chmod(real.c_str(), 0604), 0);
  fs::create_directories(dir.path() / "conf");
  fs::create_symlink("../shared/real.cfg", dir.path() / "conf" / "link");
  fs::create_symlink("conf/link", dir.path() / "QUELT.CFG");
  // The steps of Replace are spelled out here to look at the object before the commit: replaces()
  // and name() must already speak of the file at the end of the chain, not of the link that was
  // asked for.
  Replacement r;
  ASSERT_EQ(Replacement::Begin(dir_fd.get(), "QUELT.CFG", LinkPolicy::WriteThroughLink, r), 0);
  EXPECT_TRUE(r.replaces());
  EXPECT_EQ(r.name(), "real.cfg");
  ASSERT_EQ(WriteAll(r.fd(), "new settings"), 0);
  ASSERT_EQ(r.Commit(), 0);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "QUELT.CFG"));
  EXPECT_EQ(fs::read_symlink(dir.path() / "QUELT.CFG"), "conf/link");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "conf" / "link"));
  EXPECT_EQ(dir.Read("shared/real.cfg"), "new settings");
  EXPECT_EQ(Lstat(real).st_mode & 07777, 0604u);
  EXPECT_EQ(Names(dir.path() / "shared"), std::set<std::string>{"real.cfg"});
}

TEST_F(DurableReplaceTest, WriteThroughADanglingLinkMakesItsTarget) {
  fs::create_symlink("made.cfg", dir.path() / "QUELT.CFG");
  ASSERT_EQ(Replace("QUELT.CFG", LinkPolicy::WriteThroughLink, "first"), 0);
  EXPECT_TRUE(fs::is_symlink(dir.path() / "QUELT.CFG"));
  EXPECT_EQ(dir.Read("made.cfg"), "first");
}

TEST_F(DurableReplaceTest, WhatCannotBeReplacedIsRefusedWithItsReason) {
  fs::create_directories(dir.path() / "A.DIR");
  ASSERT_EQ(::mkfifo((dir.path() / "PIPE").c_str(), 0600), 0);
  // The two links point at each other, so following them never reaches a file.
  fs::create_symlink("LOOP2", dir.path() / "LOOP1");
  fs::create_symlink("LOOP1", dir.path() / "LOOP2");
  // The trailing slash leaves nothing after the last separator of the link's text; this must still
  // be reported as a directory.
  fs::create_symlink("A.DIR/", dir.path() / "TODIR");
  struct Case {
    const char* name;
    int error;
  };
  // Writing through is the policy that has to follow the links, so it is the one that meets the
  // loop and the directory behind TODIR. Each refusal comes from Begin, before there is anything
  // to write.
  for (Case c : {Case{"A.DIR", EISDIR}, Case{"PIPE", EINVAL}, Case{"LOOP1", ELOOP}, Case{"TODIR", EISDIR},
                 Case{"missing/X", ENOENT}}) {
    Replacement r;
    EXPECT_EQ(Replacement::Begin(dir_fd.get(), c.name, LinkPolicy::WriteThroughLink, r), c.error) << c.name;
  }
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"A.DIR", "PIPE", "LOOP1", "LOOP2", "TODIR"}));
}

TEST_F(DurableReplaceTest, WithoutCommitNothingChangesAndNoNameIsLeft) {
  dir.Write("KEEP.TXT", "as it was");
  {
    // The inner block ends the object's life, so the checks below see the directory after its
    // destructor has run.
    Replacement r;
    ASSERT_EQ(Replacement::Begin(dir_fd.get(), "KEEP.TXT", LinkPolicy::ReplaceLink, r), 0);
    ASSERT_EQ(WriteAll(r.fd(), "half a new vers"), 0);
  }
  EXPECT_EQ(dir.Read("KEEP.TXT"), "as it was");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"KEEP.TXT"});
}

TEST_F(DurableReplaceTest, AKilledWriterLeavesNoName) {
  dir.Write("KEEP.TXT", "as it was");
  // The kill needs a process of its own. SIGKILL runs no destructor or handler, so what the parent
  // finds is what the kernel alone leaves behind. If Begin fails, the child exits normally instead
  // and the WIFSIGNALED check catches it.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Replacement r;
    if (Replacement::Begin(dir_fd.get(), "KEEP.TXT", LinkPolicy::ReplaceLink, r) == 0) {
      (void)WriteAll(r.fd(), "half");
      ::kill(::getpid(), SIGKILL);
    }
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"KEEP.TXT"});
}

// A file as a writer killed between naming its new version and the rename
// leaves it: under kLeftoverPrefix, its own inode number and an attempt.
fs::path KilledWritersLeftover(const testing::TempDir& dir, const std::string& attempt = "0") {
  auto made = dir.Write("being named", "a full copy");
  // The inode number is known only once the file exists, and a rename does not change it, so the
  // file is made under a plain name first. Inode 4242 with attempt "3" gives the prefix followed
  // by 4242-3.
  auto left = dir.path() / (std::string(kLeftoverPrefix) + std::to_string(Lstat(made).st_ino) + "-" + attempt);
  fs::rename(made, left);
  return left;
}

TEST_F(DurableReplaceTest, TheNextBeginRemovesOnlyWhatAKilledWriterOfThisUserLeft) {
  auto killed = KilledWritersLeftover(dir);
  // The first leftover still exists, so this file gets another inode number and the two names
  // differ in both parts.
  auto killed_again = KilledWritersLeftover(dir, "3");
  // A live writer's name, held under its lock.
  auto live = KilledWritersLeftover(dir);
  // A flock belongs to the open file, not to the process, so a lock taken here also stands against
  // another open of the same file by Begin in this process. The kernel drops it when its holder
  // dies, which is how a live writer differs from a killed one.
  UniqueFd held(::open(live.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
  // Uploaders' files and copies that only look alike: not marked with
  // their own inode (a copy of a leftover carries another file's), an older
  // saver's names, no regular file.
  std::set<std::string> stays{"DATA.TXT", live.filename().string()};
  for (const std::string n : {".quelt-tmp-foo", ".quelt-tmp", ".quelt-tmp-12-3", ".quelt-tmp--0", ".quelt-tmp-12-",
                              ".quelt-save-x1Y2z3", "quelt-tmp-4242-0"}) {
    dir.Write(n, "the user's");
    stays.insert(n);
  }
  // A copy of a leftover (restored from a backup, say) bears another
  // file's inode number in its name.
  auto other = dir.Write("OTHER.TXT", "the original");
  // OTHER.TXT still exists, so its inode number cannot also be that of the copy: the name has the
  // right form but the wrong number.
  const std::string copy = std::string(kLeftoverPrefix) + std::to_string(Lstat(other).st_ino) + "-0";
  dir.Write(copy, "a copy");
  stays.insert({"OTHER.TXT", copy});
  // This directory ends up with its own inode number in its name, so only its type tells it from a
  // leftover.
  auto marked_dir = dir.path() / ".quelt-tmp-dir";
  fs::create_directory(marked_dir);
  auto as_dir = dir.path() / (std::string(kLeftoverPrefix) + std::to_string(Lstat(marked_dir).st_ino) + "-0");
  fs::rename(marked_dir, as_dir);
  stays.insert(as_dir.filename().string());
  auto as_link = dir.path() / (std::string(kLeftoverPrefix) + "link");
  fs::create_symlink(killed, as_link);
  // Lstat looks at the link itself, so the number in the name is truly the link's own. Again only
  // the type keeps it, and its target, a real leftover, is removed all the same.
  auto link_named = dir.path() / (std::string(kLeftoverPrefix) + std::to_string(Lstat(as_link).st_ino) + "-0");
  fs::rename(as_link, link_named);
  stays.insert(link_named.filename().string());

  dir.Write("DATA.TXT", "old");
  // The leftovers go as a side effect of replacing an unrelated file in the same directory.
  ASSERT_EQ(Replace("DATA.TXT", LinkPolicy::ReplaceLink, "new"), 0);
  EXPECT_EQ(Names(dir.path()), stays);
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_FALSE(fs::exists(killed_again));
}

TEST_F(DurableReplaceTest, AMarkedLeftoverOfAnotherUserStays) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file another owner";
  auto theirs = KilledWritersLeftover(dir);
  ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);  // the user nobody's
  // A leftover of the running user lies beside the other one, so its removal proves that the
  // cleanup ran and passed over the first by its owner.
  auto ours = KilledWritersLeftover(dir);
  dir.Write("DATA.TXT", "old");
  ASSERT_EQ(Replace("DATA.TXT", LinkPolicy::ReplaceLink, "new"), 0);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"DATA.TXT", theirs.filename().string()}));
  EXPECT_FALSE(fs::exists(ours));
}

TEST_F(DurableReplaceTest, AFileThatIsNoLongerTheExpectedOneIsLeftAlone) {
  auto p = dir.Write("A.ZIP", "chosen");
  struct stat chosen = Lstat(p);
  Replacement r;
  // The last argument is the stat of the file the caller chose; the replacement is tied to that
  // file and not just to its name.
  ASSERT_EQ(Replacement::Begin(dir_fd.get(), "A.ZIP", LinkPolicy::WriteThroughLink, r, &chosen), 0);
  ASSERT_EQ(WriteAll(r.fd(), "updated"), 0);
  // Another file takes the name between the check and the commit.
  dir.Write("other", "someone else's");
  fs::rename(dir.path() / "other", p);
  EXPECT_EQ(r.Commit(), ESTALE);
  EXPECT_EQ(dir.Read("A.ZIP"), "someone else's");
  Replacement again;
  EXPECT_EQ(Replacement::Begin(dir_fd.get(), "A.ZIP", LinkPolicy::WriteThroughLink, again, &chosen), ESTALE);
  fs::remove(p);
  // With no file at the name the answer is ENOENT, not ESTALE, and no new file is made in place of
  // the expected one.
  EXPECT_EQ(Replacement::Begin(dir_fd.get(), "A.ZIP", LinkPolicy::WriteThroughLink, again, &chosen), ENOENT);
  // Both objects are still alive here, so the empty listing also shows that the refused commit
  // left no name for its new version.
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{});
}

TEST_F(DurableReplaceTest, CommitIfAbsentMakesANewNameOnlyWhereNoneIs) {
  Replacement first, second;
  ASSERT_EQ(Replacement::Begin(dir_fd.get(), "NEW.ZIP", LinkPolicy::ReplaceLink, first), 0);
  // Both begin while the name is free, so only the commit can decide between them; a check made in
  // Begin alone would let the second overwrite the first.
  ASSERT_EQ(Replacement::Begin(dir_fd.get(), "NEW.ZIP", LinkPolicy::ReplaceLink, second), 0);
  ASSERT_EQ(WriteAll(first.fd(), "first"), 0);
  ASSERT_EQ(WriteAll(second.fd(), "second"), 0);
  EXPECT_EQ(first.CommitIfAbsent(), 0);
  EXPECT_EQ(second.CommitIfAbsent(), EEXIST);
  EXPECT_EQ(dir.Read("NEW.ZIP"), "first");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"NEW.ZIP"});
}

// From here on in this process, fsync of descriptor `fd` fails with EIO
// and every other call goes on as before.
bool FailFlushesOf(int fd) {
  // Jump counts are relative to the next instruction. A call other than fsync skips three, to
  // ALLOW. For fsync the first argument is loaded: if it equals fd, the next instruction returns
  // EIO, otherwise one is skipped, again to ALLOW.
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 0, 3),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, args[0])),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(fd), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EIO & SECCOMP_RET_DATA)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {static_cast<unsigned short>(std::size(filter)), filter};
  // Without the no-new-privileges flag an unprivileged process may not install a filter, so it is
  // set first. An installed filter cannot be taken off again, so call this only in a child that is
  // about to exit.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program, 0, 0) == 0;
}

// The directory's flush after the rename or link fails: the new file has
// the name, and the commit says the flush failed, never that all is well.
TEST_F(DurableReplaceTest, AFailedFlushOfTheDirectoryIsReportedAfterTheRename) {
  for (bool if_absent : {false, true}) {
    // The first pass leaves its file behind, and CommitIfAbsent needs the name to be free; only
    // the pass for Commit then gets an old file to replace.
    fs::remove(dir.path() / "DATA.TXT");
    if (!if_absent) dir.Write("DATA.TXT", "old");
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      Replacement r;
      // The exit codes tell the parent which step failed: 10 for Begin, 11 for the write or the
      // filter, 12 for a wrong result of the commit.
      if (Replacement::Begin(dir_fd.get(), "DATA.TXT", LinkPolicy::ReplaceLink, r) != 0) ::_exit(10);
      // The filter goes in after Begin because only then is the number of the directory's
      // descriptor known. It matches that number alone, so a flush of the new file's own
      // descriptor still works.
      if (WriteAll(r.fd(), "new") != 0 || !FailFlushesOf(r.directory())) ::_exit(11);
      const int err = if_absent ? r.CommitIfAbsent() : r.Commit();
      ::_exit(err == EIO && r.directory_flush_failed() ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << (if_absent ? "CommitIfAbsent" : "Commit");
    EXPECT_EQ(dir.Read("DATA.TXT"), "new");
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"DATA.TXT"});
  }
}

TEST_F(DurableReplaceTest, AUserWhoCannotGiveTheOldGroupIsRefusedAndTheFileStays) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a file of a group its writer is not in";
  // The other user must be able to create files here; otherwise the refusal could come from the
  // directory and not from the group.
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  auto p = dir.Write("SHARED.ZIP", "old");
  ASSERT_EQ(::chown(p.c_str(), 65534, 0), 0);  // the user nobody, the group root
  ASSERT_EQ(::chmod(p.c_str(), 0664), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // The order matters: after setuid the process may no longer change its groups. The
    // supplementary groups are cleared because membership of the file's group would allow the
    // change that has to fail.
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    // Begin's errno becomes the exit status, so the parent can compare it directly; 100 above
    // marks a failed change of user.
    Replacement r;
    ::_exit(Replacement::Begin(dir_fd.get(), "SHARED.ZIP", LinkPolicy::ReplaceLink, r));
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), EPERM);
  EXPECT_EQ(dir.Read("SHARED.ZIP"), "old");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"SHARED.ZIP"});
}

}  // namespace
}  // namespace quelt::io
