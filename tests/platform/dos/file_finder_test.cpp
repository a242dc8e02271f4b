// Directory search by mask and attribute set, and attribute queries.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "platform/dos/dos.h"
#include "support/test_drive.h"

namespace quelt::dos {
namespace {

namespace fs = std::filesystem;
using testing::TestDrive;

// Checks directory searches by mask and attribute set, the data an entry carries, and attribute
// queries by name. FindAll drives a search as a caller would: FindFirst fills the search state,
// FindNext goes on from it, and the search has to end with kNoMoreFiles. Most tests reduce the
// entries to a set of names with Names, as the order found isn't what they check. The files come
// from the fixture's temporary drive, with extra links, directories and time stamps added where a
// test needs them.
std::vector<DirEntry> FindAll(const Dos& dos, std::string_view mask, std::uint8_t attrs, int* first_result = nullptr) {
  DirectorySearch s;
  std::vector<DirEntry> out;
  Result<DirEntry> e = dos.finder.FindFirst(mask, attrs, s);
  if (first_result) *first_result = ErrorNumber(e);
  while (e) {
    out.push_back(*e);
    e = dos.finder.FindNext(s);
  }
  EXPECT_EQ(ErrorNumber(e), kNoMoreFiles);
  return out;
}

// Names that occur twice collapse in the set, so comparing its size with the number of entries
// also shows whether they are distinct.
std::set<std::string> Names(const std::vector<DirEntry>& entries) {
  std::set<std::string> names;
  for (const auto& e : entries) names.insert(e.name);
  return names;
}

class DirectorySearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    t.drive.Write("files/test.zip", "12345");
    t.drive.Write("files/Other Archive.zip", "");
    t.drive.Write("files/notes.txt", "");
    // The leading dot is what makes a file hidden here; its DOS name is HIDDEN~1.ZIP.
    t.drive.Write("files/.hidden.zip", "");
    t.drive.Write("files/NOEXT", "");
    fs::create_directories(t.drive.path() / "files/sub.zip");
    auto ro = t.drive.Write("files/locked.zip", "");
    // With the write bits gone the file shows as read-only.
    fs::permissions(ro, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
  }
  TestDrive t;
};

// A link into another file system sits among entries of this one: each
// entry keeps the identity of the file it names, device and all.
TEST_F(DirectorySearchTest, EachEntryKeepsTheIdentityOfItsOwnFileSystem) {
  const fs::path files = t.drive.path() / "files";
  fs::create_directory_symlink("/proc", files / "aproc");
  struct stat proc, here;
  ASSERT_EQ(::stat("/proc", &proc), 0);
  ASSERT_EQ(::stat(files.c_str(), &here), 0);
  // On a single device the test couldn't tell an entry's own device number from that of the
  // directory listing it.
  if (proc.st_dev == here.st_dev) GTEST_SKIP() << "/proc is on the test directory's device";
  const struct {
    const char* dos_name;
    fs::path host;
  } cases[] = {{"APROC", "/proc"}, {"SUB.ZIP", files / "sub.zip"}, {"TEST.ZIP", files / "test.zip"}};
  const std::vector<DirEntry> found = FindAll(*t.dos, "C:\\FILES\\*.*", kDirectory);
  for (const auto& c : cases) {
    struct stat st;
    // stat follows the link, so for APROC the expected identity is that of /proc itself and not of
    // the link.
    ASSERT_EQ(::stat(c.host.c_str(), &st), 0);
    auto it = std::find_if(found.begin(), found.end(), [&](const DirEntry& e) { return e.name == c.dos_name; });
    ASSERT_NE(it, found.end()) << c.dos_name;
    EXPECT_EQ(it->identity, IdentityOf(st)) << c.dos_name;
  }
}

TEST_F(DirectorySearchTest, MasksAndAttributeSetsChooseTheEntries) {
  struct Case {
    const char* mask;
    std::uint8_t attrs;
    std::set<std::string> names;
  };
  // The attribute set adds to the result and doesn't narrow it: plain, archive and read-only files
  // are found even with 0, while hidden entries and directories need their bit. "*.*" also takes
  // names without an extension, as NOEXT shows, but "*" alone takes just those.
  const Case cases[] = {
      {"C:\\FILES\\*.ZIP", 0, {"TEST.ZIP", "OTHERA~1.ZIP", "LOCKED.ZIP"}},
      {"C:\\FILES\\*.ZIP", kArchive | kReadOnly, {"TEST.ZIP", "OTHERA~1.ZIP", "LOCKED.ZIP"}},
      {"C:\\FILES\\*.ZIP", kHidden, {"TEST.ZIP", "OTHERA~1.ZIP", "LOCKED.ZIP", "HIDDEN~1.ZIP"}},
      {"C:\\FILES\\*.ZIP", kDirectory, {"TEST.ZIP", "OTHERA~1.ZIP", "LOCKED.ZIP", "SUB.ZIP"}},
      {"C:\\FILES\\*.*",
       kDirectory,
       {".", "..", "TEST.ZIP", "OTHERA~1.ZIP", "LOCKED.ZIP", "SUB.ZIP", "NOTES.TXT", "NOEXT"}},
      {"C:\\FILES\\*", kAnyAttribute, {".", "..", "NOEXT"}},  // no extension, as "." and ".."
      {"C:\\FILES\\T?ST.*", 0, {"TEST.ZIP"}},
      {"\\FILES\\test.zip", 0, {"TEST.ZIP"}},
      {"C:\\*.*", kDirectory, {"FILES"}},  // the root has no "." or ".."
  };
  // Without the cast the attribute byte would be printed as a character.
  for (const auto& c : cases)
    EXPECT_EQ(Names(FindAll(*t.dos, c.mask, c.attrs)), c.names) << c.mask << " " << int(c.attrs);
}

TEST_F(DirectorySearchTest, EntriesCarryAttributesSizeAndPackedTime) {
  // 2024-03-05 14:07:09 local time.
  std::tm tm{};
  // tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
  tm.tm_year = 124;
  tm.tm_mon = 2;
  tm.tm_mday = 5;
  tm.tm_hour = 14;
  tm.tm_min = 7;
  tm.tm_sec = 9;
  // A negative value lets mktime work out whether summer time applies, so the local hour stays 14
  // in any time zone.
  tm.tm_isdst = -1;
  std::time_t when = std::mktime(&tm);
  struct timeval tv[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(::utimes((t.drive.path() / "files/test.zip").c_str(), tv), 0);

  auto entries = FindAll(*t.dos, "C:\\FILES\\*.*", kAnyAttribute);
  std::map<std::string, DirEntry> by_name;
  for (auto& e : entries) by_name[e.name] = e;
  const DirEntry& test = by_name["TEST.ZIP"];
  EXPECT_EQ(test.attr, kArchive);
  EXPECT_EQ(test.size, 5u);
  // The year is counted from 1980: 44 * 512 + 3 * 32 + 5 = 22629.
  EXPECT_EQ(test.date, ((2024 - 1980) << 9) | (3 << 5) | 5);
  // Seconds are stored in steps of two, so 9 becomes 4 and the odd second is lost: 14 * 2048 + 7 *
  // 32 + 4 = 28900.
  EXPECT_EQ(test.time, (14 << 11) | (7 << 5) | 4);
  EXPECT_EQ(by_name["LOCKED.ZIP"].attr, kArchive | kReadOnly);  // also as root: the owner's bit decides
  EXPECT_EQ(by_name["HIDDEN~1.ZIP"].attr, kArchive | kHidden);
  EXPECT_EQ(by_name["SUB.ZIP"].attr, kDirectory);
  EXPECT_EQ(by_name[".."].attr, kDirectory);
}

// A directory that can't be searched and a search without a match are told apart by their error
// numbers. A file used as a directory, as in TEST.ZIP\*.*, counts as a missing path.
TEST_F(DirectorySearchTest, MissingDirectoryAndNoMatch) {
  DirectorySearch s;
  EXPECT_EQ(ErrorNumber(t.dos->finder.FindFirst("C:\\NOSUCH\\*.*", kAnyAttribute, s)), kPathNotFound);
  EXPECT_EQ(ErrorNumber(t.dos->finder.FindFirst("C:\\FILES\\TEST.ZIP\\*.*", kAnyAttribute, s)), kPathNotFound);
  EXPECT_EQ(ErrorNumber(t.dos->finder.FindFirst("C:\\FILES\\*.ARJ", kAnyAttribute, s)), kNoMoreFiles);
  EXPECT_EQ(ErrorNumber(t.dos->finder.FindFirst("D:\\*.*", kAnyAttribute, s)), kPathNotFound);
}

TEST_F(DirectorySearchTest, GetAttributes) {
  EXPECT_EQ(t.dos->GetAttributes("C:\\FILES\\TEST.ZIP"), kArchive);
  EXPECT_EQ(t.dos->GetAttributes("C:\\FILES\\LOCKED.ZIP"), kArchive | kReadOnly);
  EXPECT_EQ(t.dos->GetAttributes("C:\\FILES"), kDirectory);
  EXPECT_EQ(t.dos->GetAttributes("C:\\"), kDirectory);
  // A name without drive or leading backslash is looked up from the current directory, here the
  // drive's root.
  EXPECT_EQ(t.dos->GetAttributes("FILES\\SUB.ZIP"), kDirectory);
  EXPECT_FALSE(t.dos->GetAttributes("C:\\FILES\\NONE.ZIP"));
  EXPECT_FALSE(t.dos->GetAttributes("C:\\NOSUCH\\NONE.ZIP"));
}

// A link that names nothing (or only itself, round a loop) can't be opened:
// it is no file to any search, so a search for QUELT.CFG goes on along PATH
// and FILE_ID.DIZ counts as absent. A link to a file is that file.
TEST_F(DirectorySearchTest, ADanglingLinkIsNoEntryALiveLinkIsItsTarget) {
  const fs::path files = t.drive.path() / "files";
  fs::create_symlink(files / "gone.txt", files / "QUELT.CFG");
  // The target is relative to the link's own directory, so the link leads straight back to itself.
  fs::create_symlink("LOOP.ZIP", files / "LOOP.ZIP");
  fs::create_symlink(files / "test.zip", files / "LIVE.ZIP");
  EXPECT_FALSE(t.dos->GetAttributes("C:\\FILES\\QUELT.CFG"));
  EXPECT_FALSE(t.dos->GetAttributes("C:\\FILES\\LOOP.ZIP"));
  EXPECT_EQ(t.dos->GetAttributes("C:\\FILES\\LIVE.ZIP"), kArchive);
  DirectorySearch s;
  EXPECT_EQ(ErrorNumber(t.dos->finder.FindFirst("C:\\FILES\\QUELT.CFG", kAnyAttribute, s)), kNoMoreFiles);
  auto zips = Names(FindAll(*t.dos, "C:\\FILES\\*.ZIP", kAnyAttribute));
  EXPECT_TRUE(zips.count("LIVE.ZIP"));
  EXPECT_FALSE(zips.count("LOOP.ZIP"));
}

// A file is found by "*.ZIP" only when its host name ends in ".zip", in any
// case: an alias's extension is cut to three characters and would match the
// backups and longer extensions beside the archives.
TEST_F(DirectorySearchTest, AMaskExtensionMatchesTheHostNamesOwnExtension) {
  struct Case {
    const char* host;
    bool listed;
  };
  // "ABCDEFGH.ZIPX" shows the difference: cut to three characters its alias ends in ".ZIP", yet
  // the host name doesn't. The blank after "trailing blank.zip " is part of the name and keeps it
  // out as well.
  const Case cases[] = {
      {"x.zip~", false},
      {"ABCDEFGH.ZIPX", false},
      {"backup.zip.old", false},
      {"data.zipped", false},
      {"trailing blank.zip ", false},
      {"short.zi", false},
      {"My Archive 2024.Zip", true},
      {"name.with.dots.zip", true},
      {"abcdefghi.zip", true},
      {"lower.zip", true},
      {"UPPER.ZIP", true},
      {"Mixed Case.ZiP", true},
  };
  for (const auto& c : cases) t.drive.Write(std::string("area/") + c.host, "");
  std::set<std::string> found;
  // The search returns DOS names, so they are led back through HostPath to be compared with the
  // host files written above.
  for (const auto& e : FindAll(*t.dos, "C:\\AREA\\*.ZIP", 0)) found.insert(*t.dos->HostPath("C:\\AREA\\" + e.name));
  for (const auto& c : cases)
    EXPECT_EQ(found.count((t.drive.path() / "area" / c.host).string()), c.listed ? 1u : 0u) << c.host;
  // Six cases are marked as listed; the total makes sure that nothing beyond them was found.
  EXPECT_EQ(found.size(), 6u);
}

TEST_F(DirectorySearchTest, ManySimilarLongNamesGetDistinctStableAliases) {
  // The names share the base LONGFI, so their numbers pass through all three lengths: LONGFI~1,
  // LONGF~10, LONG~100.
  for (int i = 0; i < 500; ++i) t.drive.Write("many/long file name " + std::to_string(i) + ".zip", "");
  auto first = FindAll(*t.dos, "C:\\MANY\\*.ZIP", 0);
  ASSERT_EQ(first.size(), 500u);
  EXPECT_EQ(Names(first).size(), 500u);
  auto again = FindAll(*t.dos, "C:\\MANY\\*.ZIP", 0);
  // Comparing by position checks the order of the entries along with their aliases.
  for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i].name, again[i].name);
  for (const auto& e : first) EXPECT_TRUE(t.dos->GetAttributes("C:\\MANY\\" + e.name)) << e.name;
}

TEST_F(DirectorySearchTest, AChangedDirectoryIsSeenAtOnceEvenWhenItsListingWasKept) {
  // An old directory's listing is kept between searches; a change must still show.
  auto dir = t.drive.path() / "old";
  t.drive.Write("old/first long name.zip", "");
  // Writing the file has just set the directory's time to now, so the time is moved back an hour
  // afterwards. The directory then looks long unchanged, which is when its listing may be kept.
  struct timeval past[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  ASSERT_EQ(::utimes(dir.c_str(), past), 0);
  EXPECT_EQ(Names(FindAll(*t.dos, "C:\\OLD\\*.ZIP", 0)), (std::set<std::string>{"FIRSTL~1.ZIP"}));
  // The repeated search has to give the same answer whether or not it comes from the kept listing.
  EXPECT_EQ(Names(FindAll(*t.dos, "C:\\OLD\\*.ZIP", 0)), (std::set<std::string>{"FIRSTL~1.ZIP"}));
  // Renaming within a directory updates its modification time, while the number of entries stays
  // at one, so a count alone wouldn't reveal the change.
  fs::rename(dir / "first long name.zip", dir / "another long name.zip");
  EXPECT_EQ(Names(FindAll(*t.dos, "C:\\OLD\\*.ZIP", 0)), (std::set<std::string>{"ANOTHE~1.ZIP"}));
  // Looking up a single path has to see the new name too, not just a search.
  EXPECT_EQ(t.dos->HostPath("C:\\OLD\\ANOTHE~1.ZIP"), (dir / "another long name.zip").string());
}

}  // namespace
}  // namespace quelt::dos
