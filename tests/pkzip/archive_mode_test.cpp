// The mode of the archive the archiver leaves: a new one's from the umask
// like any new file's, a rewritten one's the old one's, set-group-ID bit
// included.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "pkzip/archive_update.h"
#include "pkzip/zip_fixture.h"

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;
namespace fs = std::filesystem;

class ArchiveModeTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write("FILE_ID.DIZ", "The description\r\n"); }
  UpdateResult Add(const fs::path& archive) {
    ArchiveWriter w;
    return AddToArchive(UpdateRequest{archive.filename().string(),
                                      archive.string(),
                                      {{"FILE_ID.DIZ", (dir.path() / "FILE_ID.DIZ").string()}},
                                      {},
                                      {}},
                        w);
  }
  static struct stat Stat(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st;
  }
  quelt::testing::TempDir dir;
};

TEST_F(ArchiveModeTest, ANewArchiveHasTheModeTheUmaskGivesANewFile) {
  for (mode_t mask : {mode_t{022}, mode_t{002}, mode_t{077}}) {
    const fs::path archive = dir.path() / ("NEW" + std::to_string(mask) + ".ZIP");
    const mode_t old_mask = ::umask(mask);
    const UpdateResult made = Add(archive);
    ::umask(old_mask);
    ASSERT_TRUE(made.has_value()) << "umask " << std::oct << mask;
    EXPECT_EQ(Stat(archive).st_mode & 07777, 0666 & ~mask) << "umask " << std::oct << mask;
  }
}

// The rewrite gives the new file the old one's mode, its special bits too
// (a mode of group-executable 02775 is one whose set-group-ID bit a change
// of group would clear).
TEST_F(ArchiveModeTest, ARewrittenSetGroupIdArchiveKeepsItsBit) {
  const fs::path archive = dir.path() / "TEST.ZIP";
  ASSERT_TRUE(MakeArchiveWithTheDescriptionFirst(dir, archive));
  ASSERT_EQ(::chmod(archive.c_str(), 02775), 0);
  ASSERT_EQ(Stat(archive).st_mode & 07777, 02775u) << "the test directory's group is not one of ours";
  const ino_t before = Stat(archive).st_ino;
  ASSERT_TRUE(Add(archive).has_value());
  const struct stat after = Stat(archive);
  ASSERT_NE(after.st_ino, before) << "the archive was not rewritten";
  EXPECT_EQ(after.st_mode & 07777, 02775u);
}

}  // namespace
}  // namespace quelt::pkzip
