// Host errors as DOS error numbers.
#include "platform/dos/errno_map.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos/dos_errors.h"
#include "platform/dos/text_file.h"
#include "support/test_drive.h"

namespace quelt::dos {
namespace {

TEST(DosErrorFromErrno, MapsEachHostErrorToItsDosNumber) {
  struct Case {
    int host;
    int missing;
    int dos;
  };
  const Case cases[] = {
      {ENOENT, kFileNotFound, 2},   {ENOENT, kPathNotFound, 3},  {ENOTDIR, kFileNotFound, 3},
      {EMFILE, kFileNotFound, 4},   {ENFILE, kFileNotFound, 4},  {EACCES, kFileNotFound, 5},
      {EPERM, kFileNotFound, 5},    {EISDIR, kFileNotFound, 5},  {ENOSPC, kFileNotFound, 101},
      {EDQUOT, kFileNotFound, 101}, {EROFS, kFileNotFound, 150}, {ENXIO, kFileNotFound, 152},
      {EIO, kFileNotFound, 162},
  };
  for (const auto& c : cases) EXPECT_EQ(DosErrorFromErrno(c.host, c.missing), c.dos) << c.host;
}

TEST(DosErrorFromErrno, TooManyOpenFilesFromTheHostIs4) {
#ifdef QUELT_SANITIZED
  // The sanitizers' run time opens descriptors of its own while it checks a
  // call (a pipe to probe memory, the symbolizer), so with no descriptor left
  // it reports errors that are not the program's.
  GTEST_SKIP() << "the open-file cap starves the sanitizer run time of descriptors";
#endif
  testing::TestDrive t;
  t.drive.Write("IN.TXT", "a\r\n");
  // The soft limit just at the next free descriptor, so the open fails.
  int probe = ::dup(0);
  ASSERT_GE(probe, 0);
  ::close(probe);
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  rlimit tight = old;
  tight.rlim_cur = static_cast<rlim_t>(probe);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
  TextFile f(*t.dos);
  int result = ErrorNumber(f.OpenRead("IN.TXT"));
  TextFile g(*t.dos);
  int created = ErrorNumber(g.Create("OUT.TXT"));
  ::setrlimit(RLIMIT_NOFILE, &old);
  EXPECT_EQ(result, kTooManyOpenFiles);
  EXPECT_EQ(created, kTooManyOpenFiles);
}

}  // namespace
}  // namespace quelt::dos
