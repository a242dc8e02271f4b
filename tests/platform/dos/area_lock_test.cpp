// The hold on a files area: the lock file's record, the rule that decides
// when a lock file is stale, and the lock itself in a real directory.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "platform/dos/area_lock.h"
#include "platform/dos/area_lock_record.h"
#include "platform/dos/area_lock_verdict.h"
#include "platform/dos/this_machine.h"
#include "support/temp_dir.h"

namespace quelt::dos {
namespace {

namespace fs = std::filesystem;

// The base record of the tests below, which copy it and change one field at a time. Its values
// appear again as literals in RefusesAnythingButAWholeRecord ("process 4321 998877", "since
// 1798000000", "host node1"), so a change here must be made there too.
AreaLockRecord ARecord() {
  return AreaLockRecord{"node1", "5f0c6b1e-2d4a-4e8b-9a51-0c7d3e2f1a9b", {4321, 998877}, std::nullopt, 1'798'000'000,
                        3};
}

// The two optional parts are each covered: a record with and without an archiver, and one whose
// boot id is empty, which must come back as empty and not make the record unreadable.
TEST(AreaLockRecordTest, ReadsBackWhatItWrites) {
  AreaLockRecord with_archiver = ARecord();
  with_archiver.archiver = ProcessStamp{4400, 998900};
  AreaLockRecord no_boot = ARecord();
  no_boot.boot.clear();
  for (const AreaLockRecord& r : {ARecord(), with_archiver, no_boot}) {
    const std::string text = FormatAreaLockRecord(r);
    EXPECT_EQ(ParseAreaLockRecord(text), r) << text;
  }
  // A refresh keeps the text's length, so it is rewritten in place.
  AreaLockRecord later = ARecord();
  // The count goes from 3 to 12345, one digit to five, so equal sizes show that the number's width
  // in the text doesn't depend on its value.
  later.refreshed = 12345;
  EXPECT_EQ(FormatAreaLockRecord(later).size(), FormatAreaLockRecord(ARecord()).size());
}

TEST(AreaLockRecordTest, RefusesAnythingButAWholeRecord) {
  const std::string whole = FormatAreaLockRecord(ARecord());
  // Works on a fresh copy each time, so each bad text differs from a good one in a single place.
  // If `from` is not in the record, find gives npos and replace throws std::out_of_range: a change
  // of the format fails the test instead of quietly trying the unchanged text.
  auto replaced = [&](std::string_view from, std::string_view to) {
    std::string t = whole;
    return t.replace(t.find(from), from.size(), to);
  };
  for (const std::string& text : {
           std::string(), whole.substr(0, whole.size() - 1),  // its last line end not yet written
           whole.substr(0, whole.find("\nsince")),            // cut short
           replaced("QUELT files area lock", "something else"), replaced("process 4321 998877", "process 0 998877"),
           replaced("process 4321 998877", "process 4321"), replaced("since 1798000000", "since 17x8"),
           replaced("host node1", "host "),
           whole + "host node2\n",  // twice
           whole + "colour red\n",  // unknown
       })
    EXPECT_EQ(ParseAreaLockRecord(text), std::nullopt) << text;
}

// The verdict is worked out from values passed in alone, so every case can be set up without real
// processes, files or waiting.
TEST(JudgeLockFileTest, StaleOnlyWhenProven) {
  const ThisMachine here{"node1", "5f0c6b1e-2d4a-4e8b-9a51-0c7d3e2f1a9b"};
  // The limit itself already counts as stale: the rows below expect Live at kLong - 1 and Stale at
  // kLong.
  constexpr std::uint64_t kLong = kAreaLockStaleMs;
  AreaLockRecord mine = ARecord();
  AreaLockRecord mine_with_archiver = mine;
  mine_with_archiver.archiver = ProcessStamp{4400, 998900};
  AreaLockRecord other_boot = mine;
  other_boot.boot = "00000000-0000-0000-0000-000000000000";
  AreaLockRecord other_host = mine;
  other_host.host = "node2";
  struct Case {
    const char* what;
    std::optional<AreaLockRecord> record;
    bool holder_runs, archiver_runs, lock_free;
    std::uint64_t unchanged_ms;
    LockVerdict expected;
  };
  // For a record of this host and boot the processes decide and time does not: a running holder is
  // Live even at kLong * 10, an ended one Stale at 0. For another host or boot only time decides:
  // the "another host, unrefreshed" row is Stale although both processes are said to run and the
  // file is flocked, since process ids seen here say nothing about that machine.
  const Case cases[] = {
      {"here, holder runs", mine, true, false, true, 0, LockVerdict::Live},
      {"here, holder runs, long unrefreshed", mine, true, false, true, kLong * 10, LockVerdict::Live},
      {"here, holder gone", mine, false, false, true, 0, LockVerdict::Stale},
      {"here, holder gone, its archiver runs", mine_with_archiver, false, true, true, kLong * 10, LockVerdict::Live},
      {"here, holder and archiver gone", mine_with_archiver, false, false, true, 0, LockVerdict::Stale},
      {"here, all gone but the file is flocked", mine_with_archiver, false, false, false, kLong, LockVerdict::Live},
      {"another boot of this host, fresh", other_boot, false, false, true, kLong - 1, LockVerdict::Live},
      {"another boot of this host, unrefreshed", other_boot, false, false, true, kLong, LockVerdict::Stale},
      {"another host, fresh", other_host, false, false, true, kLong - 1, LockVerdict::Live},
      {"another host, unrefreshed", other_host, true, true, false, kLong, LockVerdict::Stale},
      {"unreadable, fresh", std::nullopt, false, false, true, 0, LockVerdict::Live},
      {"unreadable, unrefreshed", std::nullopt, false, false, true, kLong, LockVerdict::Stale},
  };
  for (const Case& c : cases) {
    // Stands in for the process table. It knows the two stamps used in the rows, holder and
    // archiver, and answers that any other process has ended.
    auto runs = [&](const ProcessStamp& p) {
      return p == mine.holder ? c.holder_runs : p == *mine_with_archiver.archiver ? c.archiver_runs : false;
    };
    EXPECT_EQ(JudgeLockFile(LockFileSighting{c.record, c.lock_free, c.unchanged_ms}, here, runs), c.expected) << c.what;
  }
  // Without a boot id nothing is proven by the host's name alone.
  EXPECT_EQ(JudgeLockFile(LockFileSighting{AreaLockRecord{"node1", "", {1, 1}, {}, 0, 0}, true, 0},
                          ThisMachine{"node1", ""}, [](const ProcessStamp&) { return false; }),
            LockVerdict::Live);
}

TEST(ThisMachineTest, KnowsItsOwnProcessesAndTheirEnd) {
  auto me = StampOfProcess(::getpid());
  ASSERT_TRUE(me);
  EXPECT_TRUE(ProcessRuns(*me));
  // The same id with another start time is another process.
  EXPECT_FALSE(ProcessRuns(ProcessStamp{me->pid, me->start + 1}));
  // The child only pauses, so it runs until it is killed below and can be looked at in three
  // states: running, ended but not waited for, and gone.
  pid_t child = ::fork();
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  // The results are kept in variables and checked only after the child has been killed and waited
  // for, because a failing ASSERT returns at once and would leave the child behind.
  const auto stamp = StampOfProcess(child);
  const bool ran = stamp && ProcessRuns(*stamp);
  ::kill(child, SIGKILL);
  // Ended but not yet waited for: a zombie holds nothing.
  siginfo_t info{};
  ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
  // WNOWAIT above waits for the child's end but leaves it a zombie, so its id still exists at this
  // point; the waitpid below is what removes it.
  const bool zombie_runs = stamp && ProcessRuns(*stamp);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(stamp);
  EXPECT_TRUE(ran);
  EXPECT_FALSE(zombie_runs);
  EXPECT_FALSE(ProcessRuns(*stamp));
}

// The command name stands in the middle of /proc/PID/stat, in parentheses,
// and may hold anything: a name that reads like the fields after it must not
// be taken for them (here as an ended process).
TEST(ThisMachineTest, AProcessWhoseNameLooksLikeItsFieldsKeepsItsStamp) {
  // The pipes put the steps in order: `go` holds the child back until its stamp has been read
  // under the old name, and `renamed` tells the parent that the new name is in place.
  int go[2], renamed[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(renamed), 0);
  pid_t child = ::fork();
  if (child == 0) {
    char c;
    if (::read(go[0], &c, 1) != 1) ::_exit(1);
    ::prctl(PR_SET_NAME, "a) Z 1 2 3) X 9");
    // Sent only after the rename, so the second stamp is sure to be read under the new name. That
    // name is 15 characters, the most Linux keeps, and has a ")" followed by a state letter twice:
    // a reader that stops at the first ")" would find Z, a zombie.
    if (::write(renamed[1], "r", 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  const auto before = StampOfProcess(child);
  char c = 'g';
  // The read blocks until the child has renamed itself; if the write fails, it is not tried.
  const bool synced = ::write(go[1], &c, 1) == 1 && ::read(renamed[0], &c, 1) == 1;
  const auto after = StampOfProcess(child);
  const bool runs = before && ProcessRuns(*before);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {go[0], go[1], renamed[0], renamed[1]}) ::close(fd);
  ASSERT_TRUE(synced);
  ASSERT_TRUE(before);
  ASSERT_TRUE(after);
  EXPECT_EQ(after->start, before->start);
  EXPECT_TRUE(runs);
}

// The lock, with the area as the current directory.
class AreaLockTest : public ::testing::Test {
 protected:
  // The current directory belongs to the whole process, so the old one is saved before the move
  // and put back by the destructor.
  AreaLockTest() : old_(fs::current_path()) { fs::current_path(area_.path()); }
  ~AreaLockTest() override {
    // Some tests take permissions away from the area. They are given back here, and the directory
    // is left, before area_ is destroyed, which happens after this body has run.
    fs::permissions(area_.path(), fs::perms::owner_all);
    fs::current_path(old_);
  }
  fs::path LockFile() const { return area_.path() / kAreaLockFileName; }
  // The temporary stream is closed at the end of the statement, so the whole record is in the file
  // when this returns.
  void WriteLockFile(const AreaLockRecord& r) const { std::ofstream(LockFile()) << FormatAreaLockRecord(r); }
  // Carries this machine's real host and boot id, so whether the lock file is stale depends on the
  // holder's process and not on time.
  AreaLockRecord RecordHere(ProcessStamp holder) const {
    const ThisMachine m = IdentifyThisMachine();
    return AreaLockRecord{m.host, m.boot, holder, std::nullopt, 1'798'000'000, 0};
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(area_.path())) names.push_back(e.path().filename());
    return names;
  }

  testing::TempDir area_;
  fs::path old_;
};

TEST_F(AreaLockTest, OneHolderNamedInTheLockFileWhichGoesOnRelease) {
  AreaLock first, second;
  ASSERT_EQ(first.TryTake(), AreaLock::Outcome::Taken);
  EXPECT_EQ(first.shortfall(), AreaLock::Shortfall::None);
  std::ifstream in(LockFile());
  // The extra parentheses around the first argument keep this from being read as the declaration
  // of a function.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto record = ParseAreaLockRecord(text);
  ASSERT_TRUE(record) << text;
  EXPECT_EQ(record->host, IdentifyThisMachine().host);
  EXPECT_EQ(record->holder.pid, ::getpid());
  // Both locks are in one process, so the hold is between AreaLock objects, not just between
  // processes, and the holder reported is this process itself.
  EXPECT_EQ(second.TryTake(), AreaLock::Outcome::Busy);
  ASSERT_TRUE(second.holder());
  EXPECT_EQ(second.holder()->pid, ::getpid());
  EXPECT_EQ(second.holder()->since.size(), 8u) << second.holder()->since;  // HH:MM:SS, taken today
  first.Release();
  EXPECT_FALSE(fs::exists(LockFile()));
  EXPECT_EQ(second.TryTake(), AreaLock::Outcome::Taken);
  second.Release();
  EXPECT_TRUE(Names().empty());
}

TEST_F(AreaLockTest, TheLockFileIsFlockedWhileHeldAndRefreshed) {
  AreaLock lock;
  ASSERT_EQ(lock.TryTake(), AreaLock::Outcome::Taken);
  // A separate open has a flock of its own, which conflicts with the lock's even within one
  // process. The descriptor stays open past Release, so the last check can try the same file after
  // its name is gone.
  int other = ::open(LockFile().c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the lock file's own flock is held";
  const auto before = ParseAreaLockRecord(area_.Read(kAreaLockFileName));
  lock.NoteArchiver(::getpid());
  lock.Refresh();
  const auto after = ParseAreaLockRecord(area_.Read(kAreaLockFileName));
  ASSERT_TRUE(before && after);
  EXPECT_EQ(after->refreshed, before->refreshed + 1);
  ASSERT_TRUE(after->archiver);
  EXPECT_EQ(after->archiver->pid, ::getpid());
  lock.Release();
  EXPECT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
  ::close(other);
}

TEST_F(AreaLockTest, ALockFileOfAnEndedProcessHereIsTakenOverAtOnce) {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  // Read before waitpid, since afterwards the process id is free and has no stamp to read. If none
  // could be read, the start time 1 below takes its place.
  auto stamp = StampOfProcess(child);
  int status = 0;
  ::waitpid(child, &status, 0);
  WriteLockFile(RecordHere(stamp.value_or(ProcessStamp{child, 1})));
  AreaLock lock;
  EXPECT_EQ(lock.TryTake(), AreaLock::Outcome::Taken);
  EXPECT_EQ(ParseAreaLockRecord(area_.Read(kAreaLockFileName))->holder.pid, ::getpid());
  lock.Release();
  EXPECT_TRUE(Names().empty()) << "nothing of the stale file is left";
}

TEST_F(AreaLockTest, ALockFileOfALiveProcessHereIsWaitedFor) {
  pid_t child = ::fork();
  if (child == 0) {
    ::pause();
    ::_exit(0);
  }
  auto stamp = StampOfProcess(child);
  ASSERT_TRUE(stamp);
  WriteLockFile(RecordHere(*stamp));
  const std::string text = area_.Read(kAreaLockFileName);
  {
    // The block destroys the lock before the file is compared, so the check covers the destructor
    // as well as the two failed tries.
    AreaLock lock;
    EXPECT_EQ(lock.TryTake(), AreaLock::Outcome::Busy);
    EXPECT_EQ(lock.TryTake(), AreaLock::Outcome::Busy);
    ASSERT_TRUE(lock.holder());
    EXPECT_EQ(lock.holder()->pid, child);
  }
  EXPECT_EQ(area_.Read(kAreaLockFileName), text) << "a live holder's file is left alone";
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  AreaLock lock;
  EXPECT_EQ(lock.TryTake(), AreaLock::Outcome::Taken) << "taken at once once its process has ended";
}

TEST_F(AreaLockTest, ALockFileFromAnotherMachineIsTakenOverOnlyWhenUnrefreshed) {
  AreaLockRecord elsewhere{
      "another-node", "00000000-1111-2222-3333-444444444444", {1234, 5}, std::nullopt, 1'798'000'000, 7};
  WriteLockFile(elsewhere);
  AreaLock waiting;
  EXPECT_EQ(waiting.TryTake(), AreaLock::Outcome::Busy);
  ASSERT_TRUE(waiting.holder());
  EXPECT_EQ(waiting.holder()->host, "another-node");
  // A session that counts every sighting as unrefreshed long enough.
  AreaLock impatient(0);
  EXPECT_EQ(impatient.TryTake(), AreaLock::Outcome::Taken);
  EXPECT_EQ(ParseAreaLockRecord(area_.Read(kAreaLockFileName))->holder.pid, ::getpid());
}

TEST_F(AreaLockTest, AnAreaThatCanBeEnteredButNotReadIsHeldByTheLockFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any directory";
  // With write and search permission but no read permission, the directory can't be opened for
  // reading, but files in it can still be created, opened and removed by name.
  fs::permissions(area_.path(), fs::perms::owner_write | fs::perms::owner_exec);
  AreaLock first, second;
  EXPECT_EQ(first.TryTake(), AreaLock::Outcome::Taken);
  EXPECT_EQ(first.shortfall(), AreaLock::Shortfall::None);
  EXPECT_EQ(second.TryTake(), AreaLock::Outcome::Busy);
  first.Release();
  EXPECT_EQ(second.TryTake(), AreaLock::Outcome::Taken);
  second.Release();
  // Neither readable nor writable: nothing can hold it.
  fs::permissions(area_.path(), fs::perms::owner_exec);
  AreaLock none;
  // Unavailable is kept apart from Busy: here there is no holder whose release could be waited
  // for.
  EXPECT_EQ(none.TryTake(), AreaLock::Outcome::Unavailable);
}

TEST_F(AreaLockTest, AStaleLockFileThatCannotBeMovedKeepsOnlyThisMachineOut) {
  if (::geteuid() == 0) GTEST_SKIP() << "root moves any file";
  AreaLockRecord gone = RecordHere(ProcessStamp{::getpid(), 0});  // this pid, another start: ended
  // Must come before the permissions are changed: without write permission on the directory no
  // file can be created, renamed or removed in it.
  WriteLockFile(gone);
  // Like another user's file in a sticky area: this user may not move it.
  fs::permissions(area_.path(), fs::perms::owner_read | fs::perms::owner_exec);
  AreaLock lock;
  EXPECT_EQ(lock.TryTake(), AreaLock::Outcome::Taken);
  EXPECT_EQ(lock.shortfall(), AreaLock::Shortfall::StaleLockStays);
  AreaLock second;
  EXPECT_EQ(second.TryTake(), AreaLock::Outcome::Busy) << "the directory's flock still keeps this machine out";
}

}  // namespace
}  // namespace quelt::dos
