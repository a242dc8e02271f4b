// What an update keeps beside the archive's bytes: the link a symlinked
// archive is reached through, who may use the archive, the directory left
// clean of a killed run's copies, messages that say what changed, an upload
// still being written, and the archive QUELT chose.
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <thread>

#include "pkzip/archive_open.h"
#include "pkzip/zip_reading.h"
#include "pkzip/archive_update.h"
#include "pkzip/zip_fixture.h"
#include "support/file_checks.h"

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;
namespace fs = std::filesystem;

// The layouts by the way they are updated: appended to, or rewritten
// because of 7-Zip (the first entry replaced, no entries), libarchive (a
// comment over 16 KiB) or every reader's 64 KiB of sight (a long directory).
struct Layout {
  const char* name;
  int entries;  // besides FILE_ID.DIZ
  int diz_at;   // its place among them; -1: no FILE_ID.DIZ
  int comment;  // bytes of archive comment
  bool rewritten;
};
const Layout kLayouts[] = {
    {"appended", 20, 10, 0, false},        {"first replaced", 20, 0, 0, true},      {"no entries", 0, -1, 0, true},
    {"long comment", 20, 10, 20000, true}, {"long directory", 3000, 1500, 0, true},
};

void MakeLayout(const fs::path& archive, const Layout& l) {
  ASSERT_EQ(MakeNumberedArchive(archive, l.entries, l.diz_at, l.comment), 0) << l.name;
}

std::string Description(const fs::path& archive) {
  return Capture("unzip -p " + Quote(archive.string()) + " FILE_ID.DIZ");
}

using quelt::testing::HaveAclTools;
using quelt::testing::Lstat;
using quelt::testing::Names;

// Fails its `fail_at`-th write with "no space left".
class FullDiskWriter : public ArchiveWriter {
 public:
  explicit FullDiskWriter(int fail_at) : fail_at_(fail_at) {}
  int Write(int fd, std::uint64_t offset, ByteView bytes) override {
    return ++calls_ == fail_at_ ? ENOSPC : ArchiveWriter::Write(fd, offset, bytes);
  }
  int calls() const { return calls_; }

 private:
  int fail_at_;
  int calls_ = 0;
};

class ArchiveSafetyTest : public ::testing::Test {
 protected:
  void SetUp() override { diz = dir.Write("FILE_ID.DIZ", "The new description\r\n"); }
  UpdateResult Add(const fs::path& archive, std::optional<ArchiveIdentity> identity = std::nullopt) {
    ArchiveWriter w;
    return AddToArchive(
        UpdateRequest{archive.filename().string(), archive.string(), {{"FILE_ID.DIZ", diz}}, identity, {}}, w);
  }
  static std::string Last(const UpdateResult& r) { return LinesOf(r).empty() ? "" : LinesOf(r).back(); }
  quelt::testing::TempDir dir;
  std::string diz;
};

TEST_F(ArchiveSafetyTest, ASymlinkedArchiveIsUpdatedAtItsTargetAndKeepsItsLinkInEveryLayout) {
  for (const Layout& l : kLayouts) {
    fs::create_directories(dir.path() / "store");
    auto target = dir.path() / "store" / "REAL.ZIP";
    MakeLayout(target, l);
    auto link = dir.path() / "AREA.ZIP";
    fs::create_symlink("store/REAL.ZIP", link);
    ino_t before = Lstat(target).st_ino;
    UpdateResult r = Add(link);
    EXPECT_TRUE(r.has_value()) << l.name << ": " << Last(r);
    EXPECT_TRUE(fs::is_symlink(link)) << l.name;
    EXPECT_EQ(fs::read_symlink(link), "store/REAL.ZIP") << l.name;
    EXPECT_EQ(Description(target), "The new description\r\n") << l.name;
    EXPECT_EQ(Lstat(target).st_ino != before, l.rewritten) << l.name;
    EXPECT_EQ(Names(dir.path() / "store"), std::set<std::string>{"REAL.ZIP"}) << l.name;
    fs::remove_all(dir.path() / "store");
    fs::remove(link);
  }
}

TEST_F(ArchiveSafetyTest, ARewriteKeepsTheAclXattrsModeOwnerAndGroup) {
  if (!HaveAclTools()) GTEST_SKIP() << "setfacl and getfacl (package acl) are not installed";
  for (const Layout& l : kLayouts) {
    if (!l.rewritten) continue;
    auto archive = dir.path() / "SHARED.ZIP";
    MakeLayout(archive, l);
    ASSERT_EQ(::chmod(archive.c_str(), 0640), 0);
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(archive.c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(Capture("setfacl -m u:nobody:rw " + Quote(archive.string()), nullptr, true), "");
    ASSERT_EQ(::setxattr(archive.c_str(), "user.uploader", "sysop", 5, 0), 0);
    std::string acl = Capture("getfacl -cp " + Quote(archive.string()));
    ASSERT_NE(acl.find("group::r--"), std::string::npos) << acl;
    struct stat before = Lstat(archive);
    UpdateResult r = Add(archive);
    ASSERT_TRUE(r.has_value()) << l.name << ": " << Last(r);
    struct stat after = Lstat(archive);
    EXPECT_NE(after.st_ino, before.st_ino) << l.name;  // it was rewritten
    EXPECT_EQ(Capture("getfacl -cp " + Quote(archive.string())), acl) << l.name;
    EXPECT_EQ(after.st_mode, before.st_mode) << l.name;
    EXPECT_EQ(after.st_uid, before.st_uid) << l.name;
    EXPECT_EQ(after.st_gid, before.st_gid) << l.name;
    char value[8] = {};
    EXPECT_EQ(::getxattr(archive.c_str(), "user.uploader", value, sizeof value), 5) << l.name;
    EXPECT_EQ(std::string(value), "sysop") << l.name;
    fs::remove(archive);
  }
}

TEST_F(ArchiveSafetyTest, ARewriteThatCannotKeepTheGroupIsRefusedWithWordsAndLeavesTheFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make an archive of a group its updater is not in";
  ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
  ASSERT_EQ(::chmod(diz.c_str(), 0644), 0);
  auto archive = dir.path() / "SHARED.ZIP";
  MakeLayout(archive, kLayouts[1]);  // the first entry replaced: a rewrite
  ASSERT_EQ(::chown(archive.c_str(), 65534, 0), 0);
  ASSERT_EQ(::chmod(archive.c_str(), 0664), 0);
  Bytes before = ReadBytes(archive);
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(100);
    std::string said = Last(Add(archive));
    (void)!::write(out[1], said.data(), said.size());
    ::_exit(0);
  }
  ::close(out[1]);
  std::string said;
  char b[512];
  for (ssize_t n; (n = ::read(out[0], b, sizeof b)) > 0;) said.append(b, static_cast<std::size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_EQ(said,
            "pkzip: SHARED.ZIP cannot be rewritten with its owner, group, mode, ACL and extended attributes kept: "
            "Operation not permitted; it was left unchanged.");
  EXPECT_EQ(ReadBytes(archive), before);
  EXPECT_EQ(Lstat(archive).st_gid, 0u);
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"FILE_ID.DIZ", "SHARED.ZIP"}));
}

// The built archiver's run on TEST.ZIP in `dir`, under strace with
// `options`; the archive is as it was after.
std::string Traced(const fs::path& dir, const std::string& options) {
  return Capture("cd " + Quote(dir.string()) + " && " + kNoLeakCheck + "strace -f " + options + " " +
                 Quote(std::string(QUELT_BIN_DIR) + "/pkzip") + " -a TEST.ZIP FILE_ID.DIZ");
}

// Which of the run's openat calls asks for an unnamed file: the one that
// fails, to make the run take a named temporary file, as on a file system
// without unnamed files.
int UnnamedFileCall(const fs::path& dir) {
  const Bytes before = ReadBytes(dir / "TEST.ZIP");
  const fs::path trace = dir.parent_path() / (dir.filename().string() + ".openat");
  Traced(dir, "-qq -o " + Quote(trace.string()) + " -e trace=openat");
  WriteBytes(dir / "TEST.ZIP", before);
  std::ifstream in(trace);
  int call = 0, unnamed = 0;
  for (std::string line; std::getline(in, line) && unnamed == 0;)
    if (line.find("openat(") != std::string::npos && ++call > 0 && line.find("O_TMPFILE") != std::string::npos)
      unnamed = call;
  fs::remove(trace);
  return unnamed;
}

// Runs the built archiver on TEST.ZIP in `dir`, killed as it enters its
// rename over the archive: a rewrite leaves its new archive under its
// temporary name. With `named`, it has no unnamed file to start from, and
// a renameat2 first gives its temporary file the mark (strace counts the
// calls of each system call apart).
void KillAtTheRename(const fs::path& dir, bool named = false) {
  std::string options = "-o /dev/null -e trace=openat,rename,renameat,renameat2";
  if (named) options += " -e inject=openat:error=EOPNOTSUPP:when=" + std::to_string(UnnamedFileCall(dir));
  Traced(dir, options + " -e inject=rename,renameat:signal=SIGKILL:when=1 -e inject=renameat2:signal=SIGKILL:when=" +
                  (named ? "2" : "1"));
}

std::vector<fs::path> TemporaryNames(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().starts_with(".quelt-tmp-")) found.push_back(e.path());
  return found;
}

// Files an uploader may leave in the area, named like the archiver's
// temporary files or an older version's copies, some of them whole
// archives: none is the archiver's to remove.
const char* const kUploadersLookalikes[] = {".quelt-tmp-foo", ".quelt-tmp-4242-0", ".pkzip-12-3", ".pkzip-4242-1",
                                            ".pkzip-backup"};

TEST_F(ArchiveSafetyTest, TheNextRunRemovesWhatItsKilledRunLeftAndNoUploadersFile) {
  for (const Layout& l : kLayouts) {
    if (!l.rewritten) continue;
    for (bool named : {false, true}) {
      const std::string what = std::string(l.name) + (named ? ", from a named temporary file" : "");
      auto archive = dir.path() / "TEST.ZIP";
      MakeLayout(archive, l);
      KillAtTheRename(dir.path(), named);
      ASSERT_EQ(TemporaryNames(dir.path()).size(), 1u) << what << ": the killed run left no copy";
      std::set<std::string> stays{"FILE_ID.DIZ", "TEST.ZIP"};
      for (const char* n : kUploadersLookalikes) {
        fs::copy_file(archive, dir.path() / n);
        stays.insert(n);
      }
      UpdateResult r = Add(archive);
      EXPECT_TRUE(r.has_value()) << what << ": " << Last(r);
      EXPECT_EQ(Names(dir.path()), stays) << what;
      for (const char* n : kUploadersLookalikes) fs::remove(dir.path() / n);
      fs::remove(archive);
    }
  }
}

TEST_F(ArchiveSafetyTest, ACopyAnotherUsersKilledRunLeftAndUploadersLookalikesStay) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files another owner";
  auto archive = dir.path() / "TEST.ZIP";
  MakeLayout(archive, kLayouts[1]);
  KillAtTheRename(dir.path());
  auto left = TemporaryNames(dir.path());
  ASSERT_EQ(left.size(), 1u);
  std::set<std::string> stays{"FILE_ID.DIZ", "TEST.ZIP", left[0].filename().string()};
  for (const char* n : kUploadersLookalikes) {
    fs::copy_file(archive, dir.path() / n);
    stays.insert(n);
  }
  for (const std::string& n : stays)
    if (n != "FILE_ID.DIZ" && n != "TEST.ZIP") {
      ASSERT_EQ(::chown((dir.path() / n).c_str(), 65534, 65534), 0) << n;  // the user nobody's
    }
  UpdateResult r = Add(archive);
  EXPECT_TRUE(r.has_value()) << Last(r);
  EXPECT_EQ(Names(dir.path()), stays);
}

TEST_F(ArchiveSafetyTest, ALiveRunsCopyIsNotRemoved) {
  auto archive = dir.path() / "TEST.ZIP";
  MakeLayout(archive, kLayouts[1]);
  KillAtTheRename(dir.path());
  auto left = TemporaryNames(dir.path());
  ASSERT_EQ(left.size(), 1u);
  // Held under its lock, as a run still writing holds it.
  io::UniqueFd held(::open(left[0].c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(held.get(), LOCK_EX), 0);
  EXPECT_TRUE(Add(archive).has_value());
  EXPECT_TRUE(fs::exists(left[0]));
  held.reset();
  EXPECT_TRUE(Add(archive).has_value());
  EXPECT_FALSE(fs::exists(left[0]));
}

TEST_F(ArchiveSafetyTest, ADanglingLinkAsTheArchiveIsRefusedAtOnceSayingItNamesNothing) {
  auto link = dir.path() / "GONE.ZIP";
  fs::create_symlink("uploads/GONE.ZIP", link);
  UpdateResult r = Add(link);
  EXPECT_FALSE(r.has_value());
  ASSERT_EQ(LinesOf(r).size(), 1u);
  EXPECT_EQ(
      LinesOf(r)[0],
      "pkzip: GONE.ZIP is a symbolic link that names nothing (uploads/GONE.ZIP does not exist); nothing was made.");
  EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"FILE_ID.DIZ", "GONE.ZIP"}));
  EXPECT_TRUE(fs::is_symlink(link));
}

TEST_F(ArchiveSafetyTest, OutOfSpaceAfterAKilledRunSaysExactlyWhatChanged) {
  auto archive = dir.path() / "TEST.ZIP";
  MakeLayout(archive, kLayouts[0]);
  Bytes old_bytes = ReadBytes(archive);
  // What a killed run left: the start of its tail.
  const std::optional<ArchiveTail> tail = AppendTail(old_bytes, "killed run's text");
  ASSERT_TRUE(tail);
  Bytes killed = old_bytes;
  killed.insert(killed.end(), tail->body.begin(), tail->body.begin() + 100);
  WriteBytes(archive, killed);
  FullDiskWriter w(1);
  UpdateResult r = AddToArchive(UpdateRequest{"TEST.ZIP", archive.string(), {{"FILE_ID.DIZ", diz}}, {}, {}}, w);
  EXPECT_FALSE(r.has_value());
  EXPECT_EQ(LinesOf(r), (std::vector<std::string>{
                            "pkzip: removed the 100 bytes an interrupted update had left at the end of TEST.ZIP.",
                            "pkzip: TEST.ZIP could not be written: No space left on device; apart from that cut it was "
                            "left as it was.",
                        }));
  EXPECT_EQ(ReadBytes(archive), old_bytes);
  // Without a killed run's tail, the same failure says the archive is as it was.
  FullDiskWriter again(1);
  r = AddToArchive(UpdateRequest{"TEST.ZIP", archive.string(), {{"FILE_ID.DIZ", diz}}, {}, {}}, again);
  EXPECT_EQ(LinesOf(r), std::vector<std::string>{
                            "pkzip: TEST.ZIP could not be written: No space left on device; it was left as it was."});
  EXPECT_EQ(ReadBytes(archive), old_bytes);
}

TEST_F(ArchiveSafetyTest, AnArchiveAnotherProcessHoldsOpenForWritingIsRefusedWithWords) {
  auto archive = dir.path() / "UPLOAD.ZIP";
  MakeLayout(archive, kLayouts[0]);
  Bytes before = ReadBytes(archive);
  // An uploader that has written the whole archive and not yet closed it:
  // it says when it holds the file, and holds it until told to go.
  int ready[2], hold[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(hold), 0);
  pid_t uploader = ::fork();
  ASSERT_GE(uploader, 0);
  if (uploader == 0) {
    ::close(ready[0]);
    ::close(hold[1]);
    int fd = ::open(archive.c_str(), O_WRONLY | O_APPEND);
    char c = fd >= 0 ? 'o' : 'x';
    (void)!::write(ready[1], &c, 1);
    (void)!::read(hold[0], &c, 1);  // until the test closes its end
    ::_exit(0);
  }
  ::close(ready[1]);
  ::close(hold[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(c, 'o');
  UpdateResult r = Add(archive);
  EXPECT_FALSE(r.has_value());
  EXPECT_EQ(Last(r),
            "pkzip: UPLOAD.ZIP is open for writing in another process (an upload still arriving?); try again once it "
            "is complete; it was left unchanged.");
  EXPECT_EQ(ReadBytes(archive), before);
  ::close(hold[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(uploader, &status, 0), uploader);
  // Once the upload is closed the archive is updated.
  EXPECT_TRUE(Add(archive).has_value());
  EXPECT_EQ(Description(archive), "The new description\r\n");
}

TEST_F(ArchiveSafetyTest, TheArchiveQuEltChoseIsUpdatedAndNoOtherFileOrNewOne) {
  auto archive = dir.path() / "CHOSEN.ZIP";
  MakeLayout(archive, kLayouts[0]);
  struct stat chosen = Lstat(archive);
  ArchiveIdentity id{static_cast<std::uint64_t>(chosen.st_dev), static_cast<std::uint64_t>(chosen.st_ino)};
  // Another file now has the name.
  auto other = dir.path() / "OTHER.ZIP";
  MakeLayout(other, kLayouts[0]);
  fs::rename(archive, dir.path() / "MOVED.ZIP");
  fs::rename(other, archive);
  Bytes others_bytes = ReadBytes(archive);
  UpdateResult r = Add(archive, id);
  EXPECT_FALSE(r.has_value());
  EXPECT_EQ(Last(r), "pkzip: CHOSEN.ZIP no longer names the archive QUELT chose; it was left unchanged.");
  EXPECT_EQ(ReadBytes(archive), others_bytes);
  // Gone altogether: nothing is made.
  fs::remove(archive);
  r = Add(archive, id);
  EXPECT_FALSE(r.has_value());
  EXPECT_EQ(Last(r), "pkzip: CHOSEN.ZIP no longer exists; nothing was made.");
  EXPECT_FALSE(fs::exists(archive));
  // The chosen file itself, found by its name, is updated.
  fs::rename(dir.path() / "MOVED.ZIP", archive);
  r = Add(archive, id);
  EXPECT_TRUE(r.has_value()) << Last(r);
  EXPECT_EQ(Description(archive), "The new description\r\n");
}

TEST(ArchiveIdentityTest, OnlyTwoDecimalNumbersJoinedByAColonAreAnIdentity) {
  struct Case {
    const char* text;
    bool ok;
    std::uint64_t device = 0, inode = 0;
  };
  for (Case c : {Case{"2049:131", true, 2049, 131}, Case{"0:0", true, 0, 0},
                 Case{"18446744073709551615:1", true, 18446744073709551615ull, 1},
                 Case{"18446744073709551616:1", false}, Case{"", false}, Case{":", false}, Case{"12", false},
                 Case{"12:", false}, Case{":12", false}, Case{"1:2:3", false}, Case{"-1:2", false}, Case{"+1:2", false},
                 Case{" 1:2", false}, Case{"1:2 ", false}, Case{"0x10:2", false}}) {
    auto id = ParseArchiveIdentity(c.text);
    EXPECT_EQ(id.has_value(), c.ok) << c.text;
    if (id && c.ok) {
      EXPECT_EQ(id->device, c.device) << c.text;
      EXPECT_EQ(id->inode, c.inode) << c.text;
    }
  }
}

// The locked descriptor must still be the file the path names: a run that
// waited for the lock while another renamed a rewritten archive in looks
// again, and with QUELT's identity refuses.
TEST_F(ArchiveSafetyTest, TheLockedDescriptorMustStillBeTheFileThePathNames) {
  auto archive = dir.path() / "TEST.ZIP";
  MakeLayout(archive, kLayouts[0]);
  struct stat first = Lstat(archive);
  for (bool with_identity : {false, true}) {
    std::optional<ArchiveIdentity> id;
    if (with_identity) {
      id = ArchiveIdentity{static_cast<std::uint64_t>(first.st_dev), static_cast<std::uint64_t>(first.st_ino)};
    }
    io::UniqueFd other_run(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(other_run.get(), LOCK_EX), 0);
    std::optional<OpenOutcome> outcome;
    std::string why;
    std::atomic<bool> returned{false};
    std::thread waiting([&] {
      auto held = OpenArchive(archive.string(), id);
      if (!held) {
        outcome = held.error().outcome;
        why = held.error().why;
      }
      returned = true;
    });
    // Once the waiting run is blocked on the lock (the kernel lists the
    // waiter as "->" on the file's inode), the other run renames its
    // rewrite in and lets go.
    const std::string inode = ":" + std::to_string(first.st_ino) + " ";
    for (bool blocked = false; !blocked && !returned;) {
      std::ifstream locks("/proc/locks");
      for (std::string line; std::getline(locks, line);)
        blocked = blocked || (line.find("->") != std::string::npos && line.find(inode) != std::string::npos);
      std::this_thread::yield();
    }
    if (returned) {
      waiting.join();
      FAIL() << "the run did not wait for the lock";
    }
    fs::copy_file(archive, dir.path() / "rewrite");
    fs::rename(dir.path() / "rewrite", archive);
    other_run.reset();
    waiting.join();
    EXPECT_EQ(outcome, with_identity ? OpenOutcome::Refused : OpenOutcome::Changed);
    if (with_identity) {
      EXPECT_EQ(why, "no longer names the archive QUELT chose; it was left unchanged");
    }
    fs::remove(archive);
    MakeLayout(archive, kLayouts[0]);
    first = Lstat(archive);
  }
}

TEST_F(ArchiveSafetyTest, TheBuiltArchiverTakesQuEltsIdentityFromItsEnvironment) {
  auto archive = dir.path() / "CHOSEN.ZIP";
  MakeLayout(archive, kLayouts[0]);
  struct stat st = Lstat(archive);
  std::string right = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  std::string wrong = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino + 1);
  std::string program = Quote(std::string(QUELT_BIN_DIR) + "/pkzip");
  auto run = [&](const std::string& value, const std::string& name) {
    int status = 0;
    std::string out = Capture("cd " + Quote(dir.path().string()) + " && QUELT_ARCHIVE_IDENTITY=" + Quote(value) + " " +
                                  program + " -a " + name + " FILE_ID.DIZ",
                              &status, true);
    return std::make_pair(status, out);
  };
  Bytes before = ReadBytes(archive);
  struct Case {
    std::string value, name, says;
  };
  for (const Case& c : {Case{wrong, "CHOSEN.ZIP", "CHOSEN.ZIP no longer names the archive QUELT chose"},
                        Case{"12:abc", "CHOSEN.ZIP", "QUELT_ARCHIVE_IDENTITY=12:abc is not a device and inode number"},
                        Case{right, "MISSING.ZIP", "MISSING.ZIP no longer exists; nothing was made"}}) {
    auto [status, out] = run(c.value, c.name);
    EXPECT_NE(status, 0) << c.value;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_EQ(ReadBytes(archive), before) << c.value;
    EXPECT_FALSE(fs::exists(dir.path() / "MISSING.ZIP"));
  }
  auto [status, out] = run(right, "CHOSEN.ZIP");
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(Description(archive), "The new description\r\n");
}

// Between QUELT's save and the archiver's read, an uploader renames something
// else over FILE_ID.DIZ. QUELT holds the file it saved (as this test does),
// so no new file can take its inode number.
TEST_F(ArchiveSafetyTest, TheBuiltArchiverAddsOnlyTheDescriptionQuEltSaved) {
  const fs::path archive = dir.path() / "CHOSEN.ZIP";
  MakeLayout(archive, kLayouts[0]);
  const Bytes before = ReadBytes(archive);
  auto secret = dir.Write("SHADOW", "root:a-secret-hash\r\n");
  ::chmod(secret.c_str(), 0400);
  io::UniqueFd saved(::open(diz.c_str(), O_RDONLY | O_CLOEXEC));
  const struct stat st = Lstat(diz);
  const std::string identity = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
  fs::rename(diz, dir.path() / "SAVED.DIZ");
  auto run = [&](const std::string& value, const std::string& name) {
    int status = 0;
    std::string out = Capture("cd " + Quote(dir.path().string()) + " && QUELT_DESCRIPTION_IDENTITY=" + Quote(value) +
                                  " " + Quote(std::string(QUELT_BIN_DIR) + "/pkzip") + " -a " + name + " FILE_ID.DIZ",
                              &status, true);
    return std::make_pair(status, out);
  };
  struct Case {
    const char* what;
    std::function<void()> swap;
    std::string value, says;
  };
  const Case cases[] = {
      {"a link to a secret", [&] { fs::create_symlink("SHADOW", diz); }, identity,
       "pkzip: FILE_ID.DIZ: is a symbolic link, not the file QUELT saved; CHOSEN.ZIP was left unchanged."},
      {"a link that names nothing", [&] { fs::create_symlink("GONE.DIZ", diz); }, identity,
       "pkzip: FILE_ID.DIZ: is a symbolic link, not the file QUELT saved; CHOSEN.ZIP was left unchanged."},
      {"a hard link of the secret", [&] { fs::create_hard_link(secret, diz); }, identity,
       "pkzip: FILE_ID.DIZ: is not the file QUELT saved (another file has taken its name); CHOSEN.ZIP was left "
       "unchanged."},
      {"an uploader's own file", [&] { dir.Write("FILE_ID.DIZ", "the uploader's advertisement\r\n"); }, identity,
       "pkzip: FILE_ID.DIZ: is not the file QUELT saved (another file has taken its name); CHOSEN.ZIP was left "
       "unchanged."},
      {"an identity of another form", [&] { fs::copy_file(dir.path() / "SAVED.DIZ", diz); }, identity + "x",
       "pkzip: QUELT_DESCRIPTION_IDENTITY=" + identity +
           "x is not a device and inode number (DEVICE:INODE); "
           "CHOSEN.ZIP was left unchanged."},
  };
  for (const Case& c : cases) {
    c.swap();
    for (const char* name : {"CHOSEN.ZIP", "NEW.ZIP"}) {
      auto [status, out] = run(c.value, name);
      EXPECT_EQ(status, 1) << c.what << ", " << name << ": " << out;
      EXPECT_EQ(out, std::regex_replace(c.says, std::regex("CHOSEN\\.ZIP"), name) + "\n") << c.what;
    }
    EXPECT_EQ(ReadBytes(archive), before) << c.what;
    EXPECT_FALSE(fs::exists(dir.path() / "NEW.ZIP")) << c.what;
    fs::remove(diz);
  }
  // The file saved, under its name: added. Run by hand, without the
  // variable, a link is followed as it always was.
  fs::rename(dir.path() / "SAVED.DIZ", diz);
  auto [status, out] = run(identity, "CHOSEN.ZIP");
  EXPECT_EQ(status, 0) << out;
  EXPECT_EQ(Description(archive), "The new description\r\n");
  fs::rename(diz, dir.path() / "SAVED.DIZ");
  fs::create_symlink("SAVED.DIZ", diz);
  EXPECT_EQ(RunPkzip(dir.path(), {"-a", "BYHAND.ZIP", "FILE_ID.DIZ"}).status, 0);
  EXPECT_EQ(Description(dir.path() / "BYHAND.ZIP"), "The new description\r\n");
}

// A killed run's tail is cut only when every byte is proven to be what this
// archiver writes there: the marker, each new local header as it writes
// headers, and the directory and end record after the entries. What no
// later run can know (which file the killed run added: its name, CRC and
// data) is the only freedom; any other difference leaves the bytes the
// user's, and the archive is refused as it is.
TEST_F(ArchiveSafetyTest, ATailIsCutOnlyWhenProvenByteForByteItsLocalHeaderIncluded) {
  auto archive = dir.path() / "TEST.ZIP";
  MakeLayout(archive, kLayouts[0]);
  Bytes old_bytes = ReadBytes(archive);
  const std::optional<ArchiveTail> tail = AppendTail(old_bytes, "The new description\r\n");
  ASSERT_TRUE(tail);
  const std::size_t header = kTailMarkerSize;  // the new entry's local header starts after the marker
  const std::size_t whole = tail->body.size() - 1;
  struct Case {
    const char* what;
    std::size_t length;   // of the tail the killed run wrote
    std::size_t changed;  // the byte of it that differs, or npos
    bool cut;
  };
  const std::size_t none = std::string::npos;
  for (Case c : {Case{"the marker and header as written", header + kLocalHeaderSize + 11, none, true},
                 Case{"all but the end record's signature", whole, none, true},
                 Case{"a marker byte", header + kLocalHeaderSize + 11, 3, false},
                 Case{"the local header's signature", header + kLocalHeaderSize + 11, header + 1, false},
                 Case{"the version it needs", header + kLocalHeaderSize + 11, header + 4, false},
                 Case{"its flags", header + kLocalHeaderSize + 11, header + 6, false},
                 Case{"its method", header + kLocalHeaderSize + 11, header + 8, false},
                 Case{"its extra field's length", header + kLocalHeaderSize + 11, header + 28, false},
                 Case{"a byte of the new directory", whole, whole - 40, false},
                 Case{"another file's CRC-32", header + kLocalHeaderSize + 11, header + 14, true},
                 Case{"another file's name", header + kLocalHeaderSize + 11, header + 31, true}}) {
    Bytes killed = old_bytes;
    killed.insert(killed.end(), tail->body.begin(), tail->body.begin() + static_cast<std::ptrdiff_t>(c.length));
    if (c.changed != none) killed[old_bytes.size() + c.changed] ^= 0x20;
    WriteBytes(archive, killed);
    UpdateResult r = Add(archive);
    if (c.cut) {
      EXPECT_TRUE(r.has_value()) << c.what << ": " << Last(r);
      EXPECT_NE(LinesOf(r).front().find("an interrupted update had left"), std::string::npos) << c.what;
    } else {
      EXPECT_FALSE(r.has_value()) << c.what;
      EXPECT_EQ(ReadBytes(archive), killed) << c.what;
    }
  }
}

}  // namespace
}  // namespace quelt::pkzip
