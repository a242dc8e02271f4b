// DOS paths over a temporary drive: lookups, the way back, the current
// directory and PATH in DOS form.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/dos/dos.h"
#include "support/test_drive.h"

namespace quelt::dos {
namespace {

namespace fs = std::filesystem;
using testing::TestDrive;

// Checks the translation between DOS paths and host paths on a temporary drive whose root is C:\.
// HostPath goes from DOS to host and DosPathOf goes back, and several tests run one after the
// other to see that they agree. The current directory and the DOS form of PATH rest on the same
// naming, so their expected values hold the same aliases. The fixture's tree has a pair of case
// twins and names with blanks, which can't be written in DOS form without an alias.
class DosPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    t.drive.Write("Home/Sysop/My Files/readme.zip", "x");
    t.drive.Write("Home/Sysop/My Files/README.ZIP", "y");
    t.drive.Write("Home/Sysop/My Files/My Archive 2024.zip", "z");
    fs::create_directories(t.drive.path() / "usr/local/bin");
  }
  std::string Root() const { return t.drive.path().string(); }
  TestDrive t;
  Dos& dos() { return *t.dos; }
};

TEST_F(DosPaths, HostPathResolvesComponentsCaseInsensitivelyAndByAlias) {
  const std::string base = Root() + "/Home/Sysop/My Files";
  struct Case {
    const char* dos;
    std::string host;
  };
  // Both a DOS name and the exact host name are accepted for a component. The last component may
  // be missing, which is what lets a new file be created under the name given.
  const Case cases[] = {
      {"C:\\HOME\\SYSOP\\MYFILE~1\\MYARCH~1.ZIP", base + "/My Archive 2024.zip"},
      {"c:\\home\\sysop\\myfile~1\\myarch~1.zip", base + "/My Archive 2024.zip"},
      {"C:\\HOME\\SYSOP\\MYFILE~1\\README.ZIP", base + "/README.ZIP"},
      {"C:\\HOME\\SYSOP\\MYFILE~1\\README~1.ZIP", base + "/readme.zip"},
      {"C:\\Home\\Sysop\\My Files\\readme.zip", base + "/readme.zip"},  // the exact host name
      {"\\HOME\\SYSOP\\..\\.\\SYSOP\\MYFILE~1", base},
      {"C:\\..\\..\\HOME", Root() + "/Home"},  // never above the root
      {"C:\\", Root()},
      {"C:/HOME/SYSOP", Root() + "/Home/Sysop"},
      {"C:\\HOME\\NEW.TXT", Root() + "/Home/NEW.TXT"},  // not there yet: the parent and the name as given
  };
  // value_or turns a failed lookup into a readable mismatch instead of an exception that would end
  // the loop.
  for (const auto& c : cases) EXPECT_EQ(dos().HostPath(c.dos).value_or("<none>"), c.host) << c.dos;
  // A missing directory in the middle fails, unlike a missing last component.
  EXPECT_FALSE(dos().HostPath("C:\\NOSUCH\\FILE.TXT"));
  EXPECT_FALSE(dos().HostPath("D:\\HOME"));  // one drive only
}

// A name without "~" is found by its case forms, not by naming the whole
// directory; it must still name what the directory's names say: the
// bytewise first of the case twins holds the capitals, the others aliases.
TEST_F(DosPaths, CaseTwinsWithoutTheCapitalsResolveToTheBytewiseFirst) {
  const std::string dir = Root() + "/twins";
  // In byte order the twins are "Readme.zip", "rEadme.zip", "readme.zip", since capitals sort
  // before small letters. They therefore hold README.ZIP, README~1.ZIP and README~2.ZIP.
  for (const char* name : {"rEadme.zip", "readme.zip", "Readme.zip", "notes.TXT", "Long Name.zip"})
    t.drive.Write(std::string("twins/") + name, "x");
  struct Case {
    const char* dos;
    const char* host;
  };
  // An exact host name goes before the case rule: "readme.zip" finds that very file, while
  // "readme.ZIP" matches no twin exactly and falls to the holder of the capitals. "LONG NAME.ZIP"
  // is neither a host name here nor a DOS name, so it comes back as a new name.
  const Case cases[] = {
      {"C:\\TWINS\\README.ZIP", "Readme.zip"},      {"C:\\twins\\readme.ZIP", "Readme.zip"},
      {"C:\\TWINS\\README~1.ZIP", "rEadme.zip"},    {"C:\\TWINS\\README~2.ZIP", "readme.zip"},
      {"C:\\TWINS\\readme.zip", "readme.zip"},      {"C:\\TWINS\\NOTES.TXT", "notes.TXT"},
      {"C:\\TWINS\\LONGNA~1.ZIP", "Long Name.zip"}, {"C:\\TWINS\\LONG NAME.ZIP", "LONG NAME.ZIP"},  // not there
  };
  for (const auto& c : cases) EXPECT_EQ(dos().HostPath(c.dos).value_or("<none>"), dir + "/" + c.host) << c.dos;
  // Each name's DOS path leads back to it.
  for (const auto& entry : fs::directory_iterator(dir)) {
    auto dos_path = dos().DosPathOf(entry.path().string());
    ASSERT_TRUE(dos_path) << entry.path();
    EXPECT_EQ(dos().HostPath(*dos_path), entry.path().string()) << *dos_path;
  }
  EXPECT_EQ(dos().DosPathOf(dir + "/Readme.zip"), "C:\\TWINS\\README.ZIP");
  EXPECT_EQ(dos().DosPathOf(dir + "/readme.zip"), "C:\\TWINS\\README~2.ZIP");
}

TEST_F(DosPaths, DosPathOfRoundTripsThroughHostPath) {
  const std::string base = Root() + "/Home/Sysop/My Files";
  for (const char* name : {"readme.zip", "README.ZIP", "My Archive 2024.zip"}) {
    auto dos_path = dos().DosPathOf(base + "/" + name);
    ASSERT_TRUE(dos_path) << name;
    // Parameter text for child programs is split at blanks, so a blank in a DOS path would break
    // it into two arguments.
    EXPECT_EQ(dos_path->find(' '), std::string::npos) << *dos_path;
    EXPECT_EQ(dos().HostPath(*dos_path), base + "/" + name) << *dos_path;
  }
  EXPECT_EQ(dos().DosPathOf(base + "/My Archive 2024.zip"), "C:\\HOME\\SYSOP\\MYFILE~1\\MYARCH~1.ZIP");
  EXPECT_EQ(dos().DosPathOf(Root()), "C:\\");
  EXPECT_FALSE(dos().DosPathOf("/definitely/not/below/the/drive"));
}

TEST_F(DosPaths, CurrentDirectoryFollowsChangeDirectory) {
  EXPECT_EQ(dos().current_dir.Path(), "C:\\");
  EXPECT_EQ(ErrorNumber(dos().current_dir.Change("HOME\\SYSOP\\MYFILE~1")), 0);
  EXPECT_EQ(dos().current_dir.Path(), "C:\\HOME\\SYSOP\\MYFILE~1");
  // The change moves the process's own working directory, which child programs and relative host
  // names then start from.
  EXPECT_EQ(fs::current_path(), t.drive.path() / "Home/Sysop/My Files");
  EXPECT_EQ(ErrorNumber(dos().current_dir.Change("..")), 0);
  EXPECT_EQ(dos().current_dir.Path(), "C:\\HOME\\SYSOP");
  EXPECT_EQ(ErrorNumber(dos().current_dir.Change("C:\\NOSUCH")), kPathNotFound);
  // An existing file is still no directory to change to, and it gets the same error as a missing
  // path.
  EXPECT_EQ(ErrorNumber(dos().current_dir.Change("C:\\HOME\\SYSOP\\MYFILE~1\\README.ZIP")), kPathNotFound);
  EXPECT_EQ(ErrorNumber(dos().current_dir.Change("E:\\")), kPathNotFound);
  // The failed changes above left the current directory where it was.
  EXPECT_EQ(dos().current_dir.Path(), "C:\\HOME\\SYSOP");
  EXPECT_EQ(ErrorNumber(dos().current_dir.Change("\\")), 0);
  EXPECT_EQ(dos().current_dir.Path(), "C:\\");
}

TEST_F(DosPaths, PathVariableInDosForm) {
  struct Case {
    std::string host;
    std::string dos;
  };
  const std::string r = Root();
  // Entries outside the drive have no DOS path and are dropped. An empty entry, such as the one
  // after a final colon, means the current directory in a host PATH and so becomes ".", while an
  // entirely empty variable stays empty.
  const Case cases[] = {
      {r + "/usr/local/bin:" + r + "/usr", "C:\\USR\\LOCAL\\BIN;C:\\USR"},
      {r + "/Home/Sysop/My Files", "C:\\HOME\\SYSOP\\MYFILE~1"},
      {r + "/usr/:" + r, "C:\\USR;C:\\"},
      {"/outside/the/drive:" + r + "/usr", "C:\\USR"},
      {"bin:" + r + "/usr:", "BIN;C:\\USR;."},  // relative entries stay relative
      {"", ""},
  };
  for (const auto& c : cases) {
    dos().environment.SetHostPathVariable(c.host);
    EXPECT_EQ(dos().environment.Get("PATH"), c.dos) << c.host;
  }
  // No value stands for a PATH that isn't set at all, and it reads back like an empty one.
  dos().environment.SetHostPathVariable(std::nullopt);
  EXPECT_EQ(dos().environment.Get("PATH"), "");
  EXPECT_EQ(dos().environment.Get("HOME"), "");  // no other variable is read
  EXPECT_EQ(dos().environment.Get("path"), "");
}

TEST(DosEnvironment, RealPathOfTheHostIsConverted) {
  // With the host's root as the drive, any absolute PATH entry can lie on it, so /usr/bin turns
  // into C:\USR\BIN.
  Dos dos("/");
  const char* host = std::getenv("PATH");
  if (host == nullptr || std::string(host).find("/usr/bin") == std::string::npos) GTEST_SKIP();
  EXPECT_NE(dos.environment.Get("PATH").find("C:\\USR\\BIN"), std::string::npos) << dos.environment.Get("PATH");
}

}  // namespace
}  // namespace quelt::dos
