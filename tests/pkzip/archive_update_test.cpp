// Adding to an archive when the disk fills up or the process is killed at
// any byte of the update: the archive always reads as the old one or the new
// one, and the next run leaves exactly the archive an uninterrupted run makes.
#include "pkzip/archive_update.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "pkzip/zip_reading.h"
#include "pkzip/zip_fixture.h"

extern char** environ;

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;
namespace fs = std::filesystem;

// Fails the `fail_at`-th call (writes and flushes counted together, from 1)
// with "no space left", after writing half of that write's bytes as a disk
// that fills up midway does.
class FullDiskWriter : public ArchiveWriter {
 public:
  explicit FullDiskWriter(int fail_at) : fail_at_(fail_at) {}
  int Write(int fd, std::uint64_t offset, ByteView bytes) override {
    if (++calls_ == fail_at_) {
      ArchiveWriter::Write(fd, offset, bytes.first(bytes.size() / 2));
      return ENOSPC;
    }
    return ArchiveWriter::Write(fd, offset, bytes);
  }
  int Flush(int fd) override { return ++calls_ == fail_at_ ? ENOSPC : ArchiveWriter::Flush(fd); }

 private:
  int fail_at_;
  int calls_ = 0;
};

// Kills its own process once it has written `budget` bytes, or at the
// `flush_to_die_at`-th flush.
class KillingWriter : public ArchiveWriter {
 public:
  KillingWriter(std::uint64_t budget, int flush_to_die_at) : budget_(budget), flush_to_die_at_(flush_to_die_at) {}
  int Write(int fd, std::uint64_t offset, ByteView bytes) override {
    if (bytes.size() > budget_) {
      ArchiveWriter::Write(fd, offset, bytes.first(static_cast<std::size_t>(budget_)));
      std::raise(SIGKILL);
    }
    budget_ -= bytes.size();
    return ArchiveWriter::Write(fd, offset, bytes);
  }
  int Flush(int fd) override {
    if (++flushes_ == flush_to_die_at_) std::raise(SIGKILL);
    return ArchiveWriter::Flush(fd);
  }

 private:
  std::uint64_t budget_;
  int flush_to_die_at_;
  int flushes_ = 0;
};

class ArchiveUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("FILE_ID.DIZ", "The description\r\nin two lines\r\n");
    std::system(("touch -d '2025-01-02 03:04:06' " + Quote((dir.path() / "FILE_ID.DIZ").string())).c_str());
  }
  UpdateRequest Request(const fs::path& archive) {
    return UpdateRequest{archive.filename().string(),
                         archive.string(),
                         {{"FILE_ID.DIZ", (dir.path() / "FILE_ID.DIZ").string()}},
                         {},
                         {}};
  }
  // An archive with an old description and a comment, and what an
  // uninterrupted update makes of it.
  fs::path MakeArchiveAndReference(int text_lines = 200) {
    auto archive = MakeZipArchive(dir, "TEST.ZIP", text_lines);
    dir.Write("old/FILE_ID.DIZ", "old description\r\n");
    std::system(("cd " + Quote((dir.path() / "old").string()) + " && zip -q " + Quote(archive.string()) +
                 " FILE_ID.DIZ && echo 'The comment' | zip -q -z " + Quote(archive.string()))
                    .c_str());
    old_bytes = ReadBytes(archive);
    auto reference = dir.path() / "REF.ZIP";
    fs::copy_file(archive, reference);
    ArchiveWriter w;
    EXPECT_TRUE(AddToArchive(Request(reference), w).has_value());
    new_bytes = ReadBytes(reference);
    for (Reader r : kReaders) {
      old_views.push_back(ReaderView(r, archive));
      new_views.push_back(ReaderView(r, reference));
      EXPECT_NE(old_views.back(), "error");
      EXPECT_NE(new_views.back(), "error");
      EXPECT_NE(old_views.back(), new_views.back());
    }
    return archive;
  }
  // Runs the update in a child process that the writer kills.
  void UpdateAndDie(const fs::path& archive, std::uint64_t budget, int flush_to_die_at) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      KillingWriter w(budget, flush_to_die_at);
      AddToArchive(Request(archive), w);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
  }

  quelt::testing::TempDir dir;
  Bytes old_bytes, new_bytes;
  std::vector<std::string> old_views, new_views;
};

TEST_F(ArchiveUpdateTest, AFullDiskAtAnyWriteOrFlushLeavesTheArchiveExactlyAsItWas) {
  auto archive = MakeArchiveAndReference();
  // Calls: the entries, the directory and the end record but its signature,
  // a flush, the signature (not flushed: see WriteTail).
  for (int fail_at = 1; fail_at <= 3; ++fail_at) {
    FullDiskWriter w(fail_at);
    UpdateResult r = AddToArchive(Request(archive), w);
    EXPECT_FALSE(r.has_value()) << fail_at;
    ASSERT_FALSE(LinesOf(r).empty());
    EXPECT_NE(LinesOf(r).back().find("TEST.ZIP could not be written: No space left on device; it was left as it was."),
              std::string::npos)
        << LinesOf(r).back();
    EXPECT_EQ(ReadBytes(archive), old_bytes) << "failing call " << fail_at;
  }
  ArchiveWriter w;
  EXPECT_TRUE(AddToArchive(Request(archive), w).has_value());
  EXPECT_EQ(ReadBytes(archive), new_bytes);
}

TEST_F(ArchiveUpdateTest, ATailIsNotCutWhenTheArchiveWouldThenEndInAnotherEndRecord) {
  // An empty archive whose 22-byte comment is an end record of a
  // multi-disk archive, then one byte that looks like the start of an
  // interrupted update. Without that byte the comment's record ends the file.
  Bytes end{'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 22, 0};
  Bytes inner{'P', 'K', 5, 6, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  Bytes file = end;
  file.insert(file.end(), inner.begin(), inner.end());
  file.push_back('P');
  const fs::path archive = dir.path() / "ODD.ZIP";
  WriteBytes(archive, file);
  ArchiveWriter w;
  UpdateResult r = AddToArchive(Request(archive), w);
  EXPECT_FALSE(r.has_value());
  ASSERT_EQ(LinesOf(r).size(), 1u);
  EXPECT_EQ(LinesOf(r)[0],
            "pkzip: ODD.ZIP has 1 byte of other data after its end record (at byte 0); it was left unchanged.");
  EXPECT_EQ(ReadBytes(archive), file);
}

TEST_F(ArchiveUpdateTest, AFullDiskWhileMakingANewArchiveLeavesNoFileBehind) {
  for (int fail_at = 1; fail_at <= 4; ++fail_at) {
    FullDiskWriter w(fail_at);
    UpdateResult r = AddToArchive(Request(dir.path() / "NEW.ZIP"), w);
    EXPECT_FALSE(r.has_value());
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"FILE_ID.DIZ"}) << fail_at;
  }
}

TEST_F(ArchiveUpdateTest, AKillAtAnyByteLeavesTheOldOrTheNewArchiveAndTheNextRunCleansUp) {
  auto archive = MakeArchiveAndReference();
  const std::uint64_t tail = new_bytes.size() - old_bytes.size();
  const std::uint64_t end_record = 22 + std::string("The comment\n").size();
  std::vector<std::uint64_t> budgets;
  for (std::uint64_t b = 0; b < tail; b += 23) budgets.push_back(b);
  // Around the end of the directory, the end record and its signature.
  for (std::uint64_t b :
       {tail - end_record - 1, tail - end_record, tail - end_record + 1, tail - 5, tail - 4, tail - 3, tail - 1, tail})
    budgets.push_back(b);
  struct KillPoint {
    std::uint64_t budget;
    int flush;
  };
  std::vector<KillPoint> points;
  points.reserve(budgets.size() + 2);
  for (std::uint64_t b : budgets) points.push_back({b, 0});
  points.push_back({tail, 1});
  points.push_back({tail, 2});

  for (const KillPoint& k : points) {
    SCOPED_TRACE("killed after " + std::to_string(k.budget) + " of " + std::to_string(tail) + " bytes, flush " +
                 std::to_string(k.flush));
    UpdateAndDie(archive, k.budget, k.flush);
    Bytes now = ReadBytes(archive);
    ASSERT_GE(now.size(), old_bytes.size());
    EXPECT_TRUE(std::equal(old_bytes.begin(), old_bytes.end(), now.begin()));
    for (std::size_t i = 0; i < kReaders.size(); ++i) {
      std::string view = ReaderView(kReaders[i], archive);
      EXPECT_TRUE(view == old_views[i] || view == new_views[i]) << ReaderName(kReaders[i]) << " read: " << view;
    }
    // The next run removes what the killed one left and makes the new archive.
    if (now != new_bytes) {
      ArchiveWriter w;
      UpdateResult r = AddToArchive(Request(archive), w);
      EXPECT_TRUE(r.has_value());
      EXPECT_EQ(ReadBytes(archive), new_bytes);
    }
    WriteBytes(archive, old_bytes);
  }
}

TEST_F(ArchiveUpdateTest, TheBuiltArchiverKilledAtAnyMomentLeavesAReadableArchive) {
  auto archive = MakeArchiveAndReference();
  std::string program = std::string(QUELT_BIN_DIR) + "/pkzip", add = "-a", path = archive.string(), diz = "FILE_ID.DIZ";
  std::vector<char*> argv{program.data(), add.data(), path.data(), diz.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.path().c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  int killed = 0;
  // The archiver's whole run takes about two milliseconds.
  for (int step = 0; step < 40; ++step) {
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    std::this_thread::sleep_for(std::chrono::microseconds(60 * step));
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    killed += WIFSIGNALED(status);
    Bytes now = ReadBytes(archive);
    ASSERT_TRUE(std::equal(old_bytes.begin(), old_bytes.end(), now.begin())) << step;
    for (std::size_t i : {0u, 2u}) {
      std::string view = ReaderView(kReaders[i], archive);
      EXPECT_TRUE(view == old_views[i] || view == new_views[i])
          << ReaderName(kReaders[i]) << " after " << step * 60 << " us: " << view;
    }
    if (now != new_bytes) {
      ArchiveWriter w;
      ASSERT_TRUE(AddToArchive(Request(archive), w).has_value());
      EXPECT_EQ(ReadBytes(archive), new_bytes) << step;
    }
    WriteBytes(archive, old_bytes);
  }
  posix_spawn_file_actions_destroy(&actions);
  EXPECT_GT(killed, 0);
}

TEST_F(ArchiveUpdateTest, AKillWhileMakingANewArchiveLeavesNoFileBehind) {
  for (std::uint64_t budget : {0, 10, 60, 100}) {
    UpdateAndDie(dir.path() / "NEW.ZIP", budget, 0);
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"FILE_ID.DIZ"}) << budget;
  }
}

TEST_F(ArchiveUpdateTest, RunsAtTheSameTimeOnOneArchiveEachAddTheirFile) {
  auto archive = MakeArchiveAndReference();
  constexpr int kRuns = 8;
  std::string command;
  for (int i = 0; i < kRuns; ++i) {
    dir.Write("F" + std::to_string(i) + ".DIZ", "file " + std::to_string(i) + "\r\n");
    command += Quote(std::string(QUELT_BIN_DIR) + "/pkzip") + " -a " + Quote(archive.string()) + " F" +
               std::to_string(i) + ".DIZ >/dev/null & ";
  }
  int status = 0;
  Capture("cd " + Quote(dir.path().string()) + " || exit 1; " + command + "wait", &status);
  std::string names = Capture("unzip -Z1 " + Quote(archive.string()));
  for (int i = 0; i < kRuns; ++i) EXPECT_NE(names.find("F" + std::to_string(i) + ".DIZ"), std::string::npos) << names;
  for (Reader r : kReaders) EXPECT_NE(ReaderView(r, archive), "error") << ReaderName(r);
  Bytes now = ReadBytes(archive);
  EXPECT_TRUE(std::equal(old_bytes.begin(), old_bytes.end(), now.begin()));
}

TEST_F(ArchiveUpdateTest, AHardLinkedLargeDirectoryIsRefusedAndWhatAnOlderRunLeftIsCutWithWords) {
  // More entries than fit the 64 KiB that readers search for the end record:
  // an append would hide the old end record before the new one is in, and
  // the rewrite it needs would split the links. What an older run's append
  // left when it was killed is still cut, and the message says so.
  auto archive = dir.path() / "LARGE.ZIP";
  int status = 0;
  Capture(
      "python3 -c \"import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "    for i in range(3000): z.writestr('a/long/directory/name/file%05d.txt' % i, b'x')\" " +
          Quote(archive.string()),
      &status);
  ASSERT_EQ(status, 0);
  ASSERT_EQ(::link(archive.c_str(), (dir.path() / "LINK.ZIP").c_str()), 0);
  old_bytes = ReadBytes(archive);
  ArchiveWriter w;
  UpdateResult refused = AddToArchive(Request(archive), w);
  EXPECT_FALSE(refused.has_value());
  ASSERT_EQ(LinesOf(refused).size(), 1u);
  EXPECT_NE(LinesOf(refused)[0].find("LARGE.ZIP has 2 hard links"), std::string::npos) << LinesOf(refused)[0];
  EXPECT_NE(LinesOf(refused)[0].find("give it a single name"), std::string::npos) << LinesOf(refused)[0];
  EXPECT_NE(LinesOf(refused)[0].find("it was left unchanged."), std::string::npos) << LinesOf(refused)[0];
  EXPECT_EQ(ReadBytes(archive), old_bytes);
  EXPECT_EQ(ReadBytes(dir.path() / "LINK.ZIP"), old_bytes);

  // The tail an append of older runs wrote, cut short.
  const std::optional<ArchiveTail> tail = AppendTail(old_bytes, "new text\r\n");
  ASSERT_TRUE(tail);
  ASSERT_GT(tail->body.size(), 65536u);
  for (std::size_t cut : {std::size_t{10}, tail->body.size() / 2, tail->body.size() - 1}) {
    Bytes killed = old_bytes;
    killed.insert(killed.end(), tail->body.begin(), tail->body.begin() + static_cast<std::ptrdiff_t>(cut));
    WriteBytes(archive, killed);
    UpdateResult r = AddToArchive(Request(archive), w);
    EXPECT_FALSE(r.has_value()) << cut;
    ASSERT_EQ(LinesOf(r).size(), 2u) << cut;
    EXPECT_EQ(LinesOf(r)[0], "pkzip: removed the " + std::to_string(cut) +
                                 " bytes an interrupted update had left at the end of LARGE.ZIP.");
    EXPECT_NE(LinesOf(r)[1].find("apart from that cut it was left as it was."), std::string::npos) << LinesOf(r)[1];
    EXPECT_EQ(LinesOf(r)[1].find("unchanged"), std::string::npos) << LinesOf(r)[1];
    EXPECT_EQ(ReadBytes(archive), old_bytes) << cut;
  }
}

}  // namespace
}  // namespace quelt::pkzip
