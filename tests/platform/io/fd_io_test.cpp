#include "platform/io/fd_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace quelt::io {
namespace {

// Both ends of a pipe, closed with the test.
struct Pipe {
  Pipe() { EXPECT_EQ(::pipe2(fd, O_CLOEXEC), 0); }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (fd[0] >= 0) ::close(fd[0]);
    fd[0] = -1;
  }
  void CloseWrite() {
    if (fd[1] >= 0) ::close(fd[1]);
    fd[1] = -1;
  }
  int fd[2] = {-1, -1};
};

std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>('a' + i % 23);
  return s;
}

// More than a pipe holds: the writer meets short writes and must go on, the
// reader gets the bytes in many pieces and must gather them all.
TEST(FdIo, WholeTransfersThroughAPipeSmallerThanTheData) {
  Pipe p;
  const std::string sent = Pattern(1 << 20);
  int write_error = -1;
  std::thread writer([&] {
    write_error = WriteAll(p.fd[1], sent);
    p.CloseWrite();
  });
  std::string got_bytes(sent.size() + 10, '\0');
  std::size_t got = 0;
  const int read_error = ReadAll(p.fd[0], got_bytes.data(), got_bytes.size(), got);
  writer.join();
  EXPECT_EQ(write_error, 0);
  EXPECT_EQ(read_error, 0);
  ASSERT_EQ(got, sent.size());  // stopped at the end, short of the length asked for
  EXPECT_EQ(got_bytes.substr(0, got), sent);
}

TEST(FdIo, AWriteThatFailsReportsTheHostsError) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  EXPECT_EQ(WriteAll(full, std::string_view("x")), ENOSPC);
  EXPECT_EQ(WriteAll(full, std::string_view("")), 0);  // nothing to write is no failure
  ::close(full);
}

TEST(FdIo, AReadThatFailsReportsTheHostsErrorAndWhatCameBefore) {
  Pipe p;
  char buf[8];
  std::size_t got = 99;
  EXPECT_EQ(ReadAll(p.fd[1], buf, sizeof buf, got), EBADF);  // the write end cannot be read
  EXPECT_EQ(got, 0u);
  got = 99;
  EXPECT_EQ(ReadSome(p.fd[1], buf, sizeof buf, got), EBADF);
  EXPECT_EQ(got, 0u);
}

TEST(FdIo, ReadSomeTakesWhatIsThereAndZeroAtTheEnd) {
  Pipe p;
  ASSERT_EQ(WriteAll(p.fd[1], std::string_view("abc")), 0);
  char buf[16];
  std::size_t got = 0;
  ASSERT_EQ(ReadSome(p.fd[0], buf, sizeof buf, got), 0);
  EXPECT_EQ(std::string(buf, got), "abc");
  p.CloseWrite();
  ASSERT_EQ(ReadSome(p.fd[0], buf, sizeof buf, got), 0);
  EXPECT_EQ(got, 0u);
}

TEST(FdIo, TransfersAtAPositionLeaveTheFileOffsetAlone) {
  char name[] = "/tmp/quelt-fdio-XXXXXX";
  const int fd = ::mkostemp(name, O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ::unlink(name);
  ASSERT_EQ(WriteAll(fd, std::string_view("0123456789")), 0);
  ASSERT_EQ(WriteAllAt(fd, 3, "abc", 3), 0);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 10);
  char buf[16];
  std::size_t got = 0;
  ASSERT_EQ(ReadAllAt(fd, 2, buf, sizeof buf, got), 0);
  EXPECT_EQ(std::string(buf, got), "2abc6789");
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 10);
  ::close(fd);
}

// Files shorter and longer than one read's buffer, cut at limits inside and
// at the edges of a buffer; what `bytes` held before is gone.
TEST(FdIo, ReadFileUpToTakesTheFileOrItsFirstLimitBytes) {
  struct Case {
    std::size_t size, limit, expected;
  };
  const Case cases[] = {{0, 100, 0},         {10, 4096, 10},        {10, 10, 10},
                        {10, 3, 3},          {10000, 20000, 10000}, {10000, 10000, 10000},
                        {10000, 4096, 4096}, {10000, 5000, 5000},   {10000, 0, 0}};
  const testing::TempDir dir;
  for (const Case& c : cases) {
    const std::string content = Pattern(c.size);
    const std::string path = dir.Write("file", content).string();
    std::string bytes = "left from before";
    EXPECT_EQ(ReadFileUpTo(path.c_str(), c.limit, bytes), 0) << c.size << " " << c.limit;
    EXPECT_EQ(bytes, content.substr(0, c.expected)) << c.size << " " << c.limit;
  }
}

TEST(FdIo, ReadFileUpToReportsWhyTheFileCannotBeRead) {
  const testing::TempDir dir;
  std::string bytes = "left from before";
  EXPECT_EQ(ReadFileUpTo((dir.path() / "missing").c_str(), 100, bytes), ENOENT);
  EXPECT_EQ(bytes, "");
  bytes = "left from before";
  EXPECT_EQ(ReadFileUpTo(dir.path().c_str(), 100, bytes), EISDIR);
  EXPECT_EQ(bytes, "");
}

}  // namespace
}  // namespace quelt::io
