// A run of the archiver killed at every call that writes, flushes, links or
// renames, and entering each of its system calls, on archives whose tail
// after the old end record is short (100 entries) and long enough to push
// the old end record out of readers' sight (4,000 entries; a comment of
// 65,535 bytes, both rewritten beside themselves and renamed over), with the
// old description first (rewritten for 7-Zip), hard-linked (appended to, or
// refused where a rewrite is needed) and reached through a symbolic link
// (rewritten at the target): after each kill unzip, Python's zipfile, bsdtar
// and 7-Zip read the old archive or the new one, and the next run leaves
// exactly the archive an uninterrupted run makes. Signals a process can
// catch wait until the archive is in one state or the other.
#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <string_view>

#include "pkzip/archive_update.h"
#include "pkzip/zip_fixture.h"

extern char** environ;

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;
namespace fs = std::filesystem;

// Ends its process on entering its `kill_at`-th call (writes, copies and
// flushes counted together, from 1), as a kill between two system calls
// does.
class CallKillingWriter : public ArchiveWriter {
 public:
  explicit CallKillingWriter(int kill_at) : kill_at_(kill_at) {}
  int Write(int fd, std::uint64_t offset, ByteView bytes) override {
    Enter();
    return ArchiveWriter::Write(fd, offset, bytes);
  }
  int Flush(int fd) override {
    Enter();
    return ArchiveWriter::Flush(fd);
  }
  int Copy(int from_fd, std::uint64_t from, int to_fd, std::uint64_t to, std::uint64_t length) override {
    Enter();
    return ArchiveWriter::Copy(from_fd, from, to_fd, to, length);
  }
  int Commit(io::Replacement& r) override {
    Enter();
    return ArchiveWriter::Commit(r);
  }
  int CommitIfAbsent(io::Replacement& r) override {
    Enter();
    return ArchiveWriter::CommitIfAbsent(r);
  }

 private:
  void Enter() {
    if (++calls_ == kill_at_) std::raise(SIGKILL);
  }
  int kill_at_;
  int calls_ = 0;
};

// Counts the calls of a run.
class CountingWriter : public ArchiveWriter {
 public:
  int Write(int fd, std::uint64_t offset, ByteView bytes) override {
    ++calls;
    return ArchiveWriter::Write(fd, offset, bytes);
  }
  int Flush(int fd) override {
    ++calls;
    return ArchiveWriter::Flush(fd);
  }
  int Copy(int from_fd, std::uint64_t from, int to_fd, std::uint64_t to, std::uint64_t length) override {
    ++calls;
    return ArchiveWriter::Copy(from_fd, from, to_fd, to, length);
  }
  int Commit(io::Replacement& r) override {
    ++calls;
    return ArchiveWriter::Commit(r);
  }
  int CommitIfAbsent(io::Replacement& r) override {
    ++calls;
    return ArchiveWriter::CommitIfAbsent(r);
  }
  int calls = 0;
};

struct Shape {
  std::string name;
  int entries;
  int comment;  // bytes of archive comment
  enum Reach { Plain, HardLinked, Symlinked } reach = Plain;
  bool diz_first = false;  // the old description is the first entry
  bool refused = false;    // the update is refused, the archive left as it is
};

class ArchiveKillTest : public ::testing::TestWithParam<Shape> {
 protected:
  void SetUp() override {
    dir.Write("FILE_ID.DIZ", "The description\r\nin two lines\r\n");
    std::system(("touch -d '2025-01-02 03:04:06' " + Quote((dir.path() / "FILE_ID.DIZ").string())).c_str());
    archive = dir.path() / "TEST.ZIP";
    auto made = archive;
    if (GetParam().reach == Shape::Symlinked) {
      fs::create_directories(dir.path() / "store");
      made = dir.path() / "store" / "REAL.ZIP";
      fs::create_symlink("store/REAL.ZIP", archive);
    }
    int status = 0;
    // An old description in the middle (or first), so the update replaces it.
    Capture(
        "python3 -c \"import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    n = int(sys.argv[2])\n"
        "    at = 0 if sys.argv[4] == '1' else n // 2\n"
        "    for i in range(n):\n"
        "        if i == at: z.writestr('FILE_ID.DIZ', b'old description')\n"
        "        z.writestr('a/long/directory/name/file%05d.txt' % i, b'x' * (i % 7))\n"
        "    z.comment = bytes(i % 251 for i in range(int(sys.argv[3])))\" " +
            Quote(made.string()) + " " + std::to_string(GetParam().entries) + " " + std::to_string(GetParam().comment) +
            " " + (GetParam().diz_first ? "1" : "0"),
        &status);
    ASSERT_EQ(status, 0);
    if (GetParam().reach == Shape::HardLinked) {
      ASSERT_EQ(::link(archive.c_str(), (dir.path() / "LINK.ZIP").c_str()), 0);
    }
    old_bytes = ReadBytes(archive);
    auto reference = dir.path() / "REF.ZIP";
    fs::copy_file(archive, reference);
    if (GetParam().reach == Shape::HardLinked) {
      ASSERT_EQ(::link(reference.c_str(), (dir.path() / "REFLINK.ZIP").c_str()), 0);
    }
    ArchiveWriter w;
    ASSERT_EQ(AddToArchive(Request(reference), w).has_value(), !GetParam().refused);
    new_bytes = ReadBytes(reference);
    for (Reader r : kAllReaders) {
      old_views[r] = ReaderView(r, archive);
      new_views[r] = ReaderView(r, reference);
      ASSERT_NE(old_views[r], "error") << ReaderName(r);
      ASSERT_NE(new_views[r], "error") << ReaderName(r);
      ASSERT_EQ(old_views[r] == new_views[r], GetParam().refused) << ReaderName(r);
    }
  }
  UpdateRequest Request(const fs::path& a) {
    return UpdateRequest{
        a.filename().string(), a.string(), {{"FILE_ID.DIZ", (dir.path() / "FILE_ID.DIZ").string()}}, {}, {}};
  }
  // The killed run's archive: the readers see the old or the new one, and
  // the next run makes the new one. Then the old archive is put back.
  void ExpectOldOrNewThenRepair(const std::string& what) {
    Bytes now = ReadBytes(archive);
    if (now != old_bytes && now != new_bytes) {
      // Only an append leaves anything between: the old bytes, then a part
      // of its tail.
      ++in_between;
      ASSERT_GE(now.size(), old_bytes.size()) << what;
      EXPECT_TRUE(std::equal(old_bytes.begin(), old_bytes.end(), now.begin())) << what;
      for (Reader r : kAllReaders) {
        std::string view = ReaderView(r, archive);
        EXPECT_TRUE(view == old_views[r] || view == new_views[r]) << what << ": " << ReaderName(r) << " read " << view;
      }
    }
    if (now != new_bytes) {
      ArchiveWriter w;
      UpdateResult r = AddToArchive(Request(archive), w);
      EXPECT_EQ(r.has_value(), !GetParam().refused) << what << ": " << (LinesOf(r).empty() ? "" : LinesOf(r).back());
      EXPECT_EQ(ReadBytes(archive), new_bytes) << what;
    }
    // The links are as they were, and nothing is left beside the archive.
    if (GetParam().reach == Shape::Symlinked) {
      EXPECT_TRUE(fs::is_symlink(archive)) << what;
    }
    if (GetParam().reach == Shape::HardLinked) {
      EXPECT_EQ(ReadBytes(dir.path() / "LINK.ZIP"), ReadBytes(archive)) << what;
    }
    for (const auto& e :
         fs::directory_iterator(GetParam().reach == Shape::Symlinked ? dir.path() / "store" : dir.path()))
      EXPECT_FALSE(e.path().filename().string().starts_with(".quelt-tmp-")) << what << ": " << e.path();
    WriteBytes(archive, old_bytes);
  }

  quelt::testing::TempDir dir;
  fs::path archive;
  Bytes old_bytes, new_bytes;
  std::map<Reader, std::string> old_views, new_views;
  int in_between = 0;  // killed states that are neither archive byte for byte
};

TEST_P(ArchiveKillTest, KilledAtEveryWriteOrFlushTheReadersSeeTheOldOrTheNewArchive) {
  CountingWriter counter;
  {
    auto copy = dir.path() / "COUNT.ZIP";
    fs::copy_file(archive, copy);
    if (GetParam().reach == Shape::HardLinked) {
      ASSERT_EQ(::link(copy.c_str(), (dir.path() / "COUNTLINK.ZIP").c_str()), 0);
    }
    ASSERT_EQ(AddToArchive(Request(copy), counter).has_value(), !GetParam().refused);
  }
  ASSERT_GE(counter.calls, GetParam().refused ? 0 : 2);
  for (int kill_at = 1; kill_at <= counter.calls; ++kill_at) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      CallKillingWriter w(kill_at);
      AddToArchive(Request(archive), w);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << kill_at;
    ExpectOldOrNewThenRepair("killed entering call " + std::to_string(kill_at));
  }
}

TEST_P(ArchiveKillTest, TheBuiltArchiverKilledAtEachWriteFlushLinkOrRenameByStrace) {
  for (const char* call : {"pwrite64", "copy_file_range", "fdatasync", "fsync", "ftruncate", "linkat", "renameat",
                           "rename", "fchown", "fsetxattr"}) {
    for (int when = 1; when <= 3; ++when) {
      int status = 0;
      // Under strace the leak checker cannot stop the traced program's
      // threads, so a sanitized archiver is told to leave it out.
      std::string out = Capture("cd " + Quote(dir.path().string()) + " && " + kNoLeakCheck +
                                    "strace -f -o /dev/null -e trace=" + call + " -e inject=" + call +
                                    ":signal=SIGKILL:when=" + std::to_string(when) + " " +
                                    Quote(std::string(QUELT_BIN_DIR) + "/pkzip") + " -a TEST.ZIP FILE_ID.DIZ",
                                &status, true);
      ExpectOldOrNewThenRepair(std::string("strace killed at ") + call + " " + std::to_string(when) + ": " + out);
    }
  }
}

TEST_P(ArchiveKillTest, ASignalTheArchiverCanCatchWaitsUntilTheArchiveIsTheOldOrTheNewOne) {
  // A hang-up from a dropped line, or TERM, delivered as the run enters a
  // call that changes the archive: the run ends as the signal says, but
  // only with the archive whole, byte for byte the old or the new one.
  for (const char* signal : {"SIGTERM", "SIGHUP"}) {
    for (const char* call : {"pwrite64", "fdatasync", "fsync", "linkat", "renameat"}) {
      for (int when = 1; when <= 2; ++when) {
        int status = 0;
        std::string out = Capture("cd " + Quote(dir.path().string()) + " && " + kNoLeakCheck +
                                      "strace -f -o /dev/null -e trace=" + call + " -e inject=" + call +
                                      ":signal=" + signal + ":when=" + std::to_string(when) + " " +
                                      Quote(std::string(QUELT_BIN_DIR) + "/pkzip") + " -a TEST.ZIP FILE_ID.DIZ",
                                  &status, true);
        Bytes now = ReadBytes(archive);
        std::string what = std::string(signal) + " at " + call + " " + std::to_string(when) + ": " + out;
        EXPECT_TRUE(now == old_bytes || now == new_bytes) << what;
        ExpectOldOrNewThenRepair(what);
      }
    }
  }
  EXPECT_EQ(in_between, 0);
}

// The built archiver run under ptrace, stopped at each system call it
// enters after its exec: `Run(n)` kills it as it enters its n-th call (the
// call is not made), which is a kill at the moment between its (n-1)-th call
// and its n-th; `Run(0)` lets it run to its end and counts its calls. Only
// system calls change what other programs see, so the calls are the moments
// that matter, and counting them does not depend on the machine's speed.
class TracedArchiver {
 public:
  TracedArchiver(const fs::path& dir, std::vector<std::string> args) : dir_(dir), args_(std::move(args)) {
    // A sanitized archiver's leak check stops its threads through ptrace,
    // which a traced program cannot do: the traced runs go without it.
    for (char** e = environ; *e != nullptr; ++e)
      if (std::string_view(*e).substr(0, 13) != "ASAN_OPTIONS=") env_.emplace_back(*e);
    const char* asan = std::getenv("ASAN_OPTIONS");
    env_.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? std::string(asan) + ":" : "") + "detect_leaks=0");
  }

  struct Outcome {
    bool killed = false;    // the run was killed entering the asked call
    bool finished = false;  // the run ended on its own with status 0
    int calls = 0;          // calls entered (the killed one included)
  };

  Outcome Run(int kill_at) {
    std::vector<char*> argv, envp;
    for (std::string& a : args_) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env_) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int null_fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_t pid = ::fork();
    if (pid == 0) {
      // Only calls that are safe after fork, up to the exec.
      ::dup2(null_fd, 1);
      ::dup2(null_fd, 2);
      if (::chdir(dir_.c_str()) != 0) ::_exit(126);
      ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
      ::raise(SIGSTOP);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(null_fd);
    Outcome out;
    EXPECT_GT(pid, 0);
    if (pid <= 0) return out;
    int status = 0;
    ::waitpid(pid, &status, 0);  // stopped before the exec
    EXPECT_TRUE(WIFSTOPPED(status));
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr,
             reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_TRACEEXEC | PTRACE_O_EXITKILL));
    bool execed = false;
    int deliver = 0;
    for (;;) {
      ::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void*>(static_cast<long>(deliver)));
      deliver = 0;
      if (::waitpid(pid, &status, 0) != pid || WIFSIGNALED(status)) break;
      if (WIFEXITED(status)) {
        out.finished = WEXITSTATUS(status) == 0;
        break;
      }
      const int sig = WSTOPSIG(status);
      if (sig == (SIGTRAP | 0x80)) {
        __ptrace_syscall_info info{};
        ::ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void*>(sizeof info), &info);
        if (!execed || info.op != PTRACE_SYSCALL_INFO_ENTRY) continue;
        if (++out.calls == kill_at) {
          ::kill(pid, SIGKILL);
          ::waitpid(pid, &status, 0);
          out.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
          break;
        }
      } else if (sig == SIGTRAP && (status >> 16) == PTRACE_EVENT_EXEC) {
        execed = true;
      } else if (sig != SIGTRAP) {
        deliver = sig;  // the archiver's own signals go on to it
      }
    }
    EXPECT_TRUE(execed) << "the archiver never started";
    return out;
  }

 private:
  fs::path dir_;
  std::vector<std::string> args_;
  std::vector<std::string> env_;
};

TEST_P(ArchiveKillTest, TheBuiltArchiverKilledEnteringItsSystemCalls) {
  TracedArchiver archiver(dir.path(), {std::string(QUELT_BIN_DIR) + "/pkzip", "-a", archive.string(), "FILE_ID.DIZ"});
  const int calls = archiver.Run(0).calls;
  WriteBytes(archive, old_bytes);
  ASSERT_GT(calls, 20);  // the loader's calls, the archive's opening, reading and writing
  // From the loader's first call to the last one before the exit: every
  // moment at which another program could see the files differently. A
  // sanitized archiver makes a few hundred more calls of its own at start:
  // its run is killed at 200 of them, spread evenly from the first to the
  // last.
  constexpr int kMostKills = 200;
  const int kills = std::min(calls, kMostKills);
  int killed = 0;
  std::string ended_early;
  for (int i = 1; i <= kills; ++i) {
    const int at = static_cast<int>(static_cast<long long>(i) * calls / kills);
    const TracedArchiver::Outcome run = archiver.Run(at);
    if (run.killed) {
      ++killed;
    } else {
      // A sanitized archiver sets up its own memory at start in a number of
      // calls that moves with where the addresses land (about one run in
      // 500 makes one call more or less): a run can end before a kill point
      // at its very end. It must then have finished the update.
      EXPECT_TRUE(run.finished) << "run to be killed at " << at << " of " << calls;
      EXPECT_LT(run.calls, at) << "run to be killed at " << at << " of " << calls;
      ended_early += " " + std::to_string(at) + " (after " + std::to_string(run.calls) + ")";
    }
    ExpectOldOrNewThenRepair("killed entering system call " + std::to_string(at) + " of " + std::to_string(calls));
  }
  // Every run from the same archive makes the same calls, give or take
  // that start-up call, so each run but one at the very end was killed
  // where it was meant to be, inside the run.
  EXPECT_GE(killed, kills - 1) << "runs that ended before their kill point:" << ended_early;
  std::printf("%d of %d runs killed (of %d calls), %d in between the old and the new archive byte for byte%s%s\n",
              killed, kills, calls, in_between,
              ended_early.empty() ? "" : "; ended before their kill point:", ended_early.c_str());
}

INSTANTIATE_TEST_SUITE_P(Tails, ArchiveKillTest,
                         ::testing::Values(Shape{"Entries100", 100, 0}, Shape{"Entries4000", 4000, 0},
                                           Shape{"Comment65535", 20, 65535},
                                           Shape{"FirstEntry", 100, 0, Shape::Plain, true},
                                           Shape{"Entries100HardLinked", 100, 0, Shape::HardLinked},
                                           Shape{"Entries4000HardLinked", 4000, 0, Shape::HardLinked, false, true},
                                           Shape{"Comment65535HardLinked", 20, 65535, Shape::HardLinked, false, true},
                                           Shape{"FirstEntryHardLinked", 100, 0, Shape::HardLinked, true, true},
                                           Shape{"Entries4000Symlinked", 4000, 0, Shape::Symlinked},
                                           Shape{"Entries100Symlinked", 100, 0, Shape::Symlinked}),
                         [](const ::testing::TestParamInfo<Shape>& i) { return i.param.name; });

}  // namespace
}  // namespace quelt::pkzip
