// A signal that ends the archiver while it puts a new archive in place: a
// signal that can be caught waits until the archive is in its new state,
// then ends the process as its sender meant; SIGKILL ends it at once. Either
// way the process's status is that of the signal, and the archive is the
// old one or the new one.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>

#include "pkzip/archive_update.h"
#include "pkzip/zip_fixture.h"

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;
namespace fs = std::filesystem;

// Sends its own process `signal` on entering the commit of the new archive.
class SignallingWriter : public ArchiveWriter {
 public:
  explicit SignallingWriter(int signal) : signal_(signal) {}
  int Commit(io::Replacement& r) override {
    std::raise(signal_);
    return ArchiveWriter::Commit(r);
  }
  int CommitIfAbsent(io::Replacement& r) override {
    std::raise(signal_);
    return ArchiveWriter::CommitIfAbsent(r);
  }

 private:
  int signal_;
};

struct SignalCase {
  int signal;
  bool committed;  // whether the commit goes through before the process ends
};

class ArchiveSignalStatusTest : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    dir.Write("FILE_ID.DIZ", "The description\r\n");
    ASSERT_TRUE(MakeArchiveWithTheDescriptionFirst(dir, dir.path() / "REWRITE.ZIP"));
  }
  // The update of `archive` in a child process that the writer signals: its
  // status.
  int UpdateUnderSignal(const fs::path& archive, int signal) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The signal acts only with its default disposition, which the test's
      // own process may not hand down (run under nohup, or as a background
      // job), nor a blocked mask.
      std::signal(signal, SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      SignallingWriter w(signal);
      AddToArchive(UpdateRequest{archive.filename().string(),
                                 archive.string(),
                                 {{"FILE_ID.DIZ", (dir.path() / "FILE_ID.DIZ").string()}},
                                 {},
                                 {}},
                   w);
      ::_exit(0);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, 0), pid);
    return status;
  }
  std::string Description(const fs::path& archive) {
    return Capture("unzip -p " + Quote(archive.string()) + " FILE_ID.DIZ 2>/dev/null");
  }
  quelt::testing::TempDir dir;
};

TEST_P(ArchiveSignalStatusTest, EndsWithTheSignalsStatusAndLeavesTheOldOrTheNewArchive) {
  const SignalCase c = GetParam();
  const fs::path made = dir.path() / "NEW.ZIP", rewritten = dir.path() / "REWRITE.ZIP";
  for (const fs::path& archive : {made, rewritten}) {
    const int status = UpdateUnderSignal(archive, c.signal);
    ASSERT_TRUE(WIFSIGNALED(status)) << archive.filename() << ": status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal) << archive.filename();
  }
  if (c.committed) {
    EXPECT_EQ(Description(made), "The description\r\n");
    EXPECT_EQ(Description(rewritten), "The description\r\n");
  } else {
    EXPECT_FALSE(fs::exists(made));
    EXPECT_EQ(Description(rewritten), "old description\r\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, ArchiveSignalStatusTest,
                         ::testing::Values(SignalCase{SIGTERM, true}, SignalCase{SIGHUP, true},
                                           SignalCase{SIGINT, true}, SignalCase{SIGKILL, false}),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param.signal)); });

}  // namespace
}  // namespace quelt::pkzip
