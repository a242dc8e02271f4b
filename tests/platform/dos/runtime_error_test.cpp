// The line in words under the run-time error report: what failed, on which
// file, and why where the DOS layer knows more than the number says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "platform/dos/dos_errors.h"
#include "platform/dos/text_file.h"
#include "support/program_end.h"
#include "support/test_drive.h"

namespace quelt::dos {
namespace {

namespace fs = std::filesystem;
using testing::EndOf;
using testing::TestDrive;

// Every number the DOS layer hands up, and a number it does not know.
TEST(RuntimeErrorExplanation, SaysEachErrorNumberInWords) {
  const struct {
    int number;
    const char* line;
  } cases[] = {
      {2, "FILE_ID.DIZ: no such file (reading it)"},
      {3, "FILE_ID.DIZ: no such directory (reading it)"},
      {4, "FILE_ID.DIZ: too many open files (reading it)"},
      {5, "FILE_ID.DIZ: access denied (reading it)"},
      {101, "FILE_ID.DIZ: disk full (reading it)"},
      {103, "FILE_ID.DIZ: file not open (reading it)"},
      {150, "FILE_ID.DIZ: write-protected (read-only file system) (reading it)"},
      {152, "FILE_ID.DIZ: drive not ready (reading it)"},
      {162, "FILE_ID.DIZ: input/output error (reading it)"},
      {151, "FILE_ID.DIZ: critical disk error 1 (reading it)"},
      {77, "FILE_ID.DIZ: DOS error 77 (reading it)"},
  };
  // The line is put together from the file, the words for the number and, in brackets, the step.
  for (const auto& c : cases) EXPECT_EQ(RuntimeErrorExplanation(c.number, "FILE_ID.DIZ", "reading it"), c.line);
  EXPECT_EQ(RuntimeErrorExplanation(5, "", ""), "access denied");
}

TEST(RuntimeErrorExplanation, TheReportKeepsItsLineAndCarriesTheWordsBeside) {
  // RuntimeError ends the program, so it runs inside EndOf, which hands back the exit code, the
  // report and the explanation for checking.
  ProgramEnd end = EndOf([] { RuntimeError(5, CodeLocation{0x13F0, 0x011B}, "FILE_ID.DIZ: access denied"); });
  EXPECT_EQ(end.exit_code, 5);
  // The error number is padded to three digits and both halves of the location to four hexadecimal
  // digits, so 0x011B keeps its leading zero. The words stay out of this line.
  EXPECT_EQ(end.report, "Runtime error 005 at 13F0:011B.\r\n");
  EXPECT_EQ(end.explanation, "FILE_ID.DIZ: access denied");
  // Without words from the caller, the number's own words.
  EXPECT_EQ(EndOf([] { Check(101, CodeLocation{}); }).explanation, "disk full");
}

// GoogleTest makes a new fixture object for each test, so files, permissions and injected faults
// don't carry over from one test to the next.
class TextFileFailureTest : public ::testing::Test {
 protected:
  TestDrive t;
};

// Failures the host really gives, and what the line says about each.
TEST_F(TextFileFailureTest, NamesTheFileAndTheReasonOfARealFailure) {
  t.drive.Write("readonly/FILE_ID.DIZ", "old\r\n");
  // Taking away the owner's write bit alone is enough for Create to refuse the file.
  fs::permissions(t.drive.path() / "readonly/FILE_ID.DIZ", fs::perms::owner_write, fs::perm_options::remove);
  fs::create_directories(t.drive.path() / "dir/FILE_ID.DIZ");
  // Where the cause is known, as with a read-only file or a directory, it stands in the brackets
  // in place of the step. A file that was never opened has no name to show, so its line starts
  // with the words.
  const struct {
    const char* what;
    std::function<int(TextFile&)> call;
    int number;
    const char* line;
  } cases[] = {
      {"create over a read-only file", [](TextFile& f) { return ErrorNumber(f.Create("READONLY\\FILE_ID.DIZ")); }, 5,
       "READONLY\\FILE_ID.DIZ: access denied (it is read-only)"},
      {"create over a directory", [](TextFile& f) { return ErrorNumber(f.Create("DIR\\FILE_ID.DIZ")); }, 5,
       "DIR\\FILE_ID.DIZ: access denied (it is a directory)"},
      {"open a directory", [](TextFile& f) { return ErrorNumber(f.OpenRead("DIR\\FILE_ID.DIZ")); }, 5,
       "DIR\\FILE_ID.DIZ: access denied (it is a directory)"},
      {"open a missing file", [](TextFile& f) { return ErrorNumber(f.OpenRead("C:\\NONE.CFG")); }, 2,
       "C:\\NONE.CFG: no such file (opening it to read)"},
      {"create in a missing directory", [](TextFile& f) { return ErrorNumber(f.Create("C:\\NOWHERE\\QUELT.CFG")); }, 3,
       "C:\\NOWHERE\\QUELT.CFG: no such directory (creating it)"},
      {"read a file never opened", [](TextFile& f) { return ErrorNumber(f.ReadLine(45)); }, 103,
       "file not open (reading it)"},
  };
  for (const auto& c : cases) {
    // Each row gets its own TextFile, because DescribeFailure takes only the number; the name and
    // the reason come from what the object remembers of its failed call.
    TextFile f(*t.dos);
    const int number = c.call(f);
    EXPECT_EQ(number, c.number) << c.what;
    EXPECT_EQ(f.DescribeFailure(number), c.line) << c.what;
  }
}

TEST_F(TextFileFailureTest, AnUnwritableDirectoryIsNamedAsTheReason) {
  // The host doesn't hold root to the permission bits, so Create would succeed there.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into any directory";
  fs::create_directories(t.drive.path() / "locked");
  // Only the write bit goes. The owner can still list and enter the directory, so the failure is
  // about creating a name and not about finding the path.
  fs::permissions(t.drive.path() / "locked", fs::perms::owner_write, fs::perm_options::remove);
  TextFile f(*t.dos);
  const int number = ErrorNumber(f.Create("LOCKED\\FILE_ID.DIZ"));
  // The directory is writable again before DescribeFailure is called, yet the line must still give
  // the reason. It therefore has to be noted when Create fails, not looked up afterwards.
  fs::permissions(t.drive.path() / "locked", fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(number, 5);
  EXPECT_EQ(f.DescribeFailure(number), "LOCKED\\FILE_ID.DIZ: access denied (its directory is not writable)");
}

// A failure at each step of a save or a load names the file it was made on
// and the step, whatever the number.
TEST_F(TextFileFailureTest, NamesTheStepThatFailed) {
  t.drive.Write("IN.TXT", "line\r\n");
  const struct {
    FileOp op;
    int number;
    const char* line;
  } cases[] = {
      {FileOp::Create, 150, "OUT.TXT: write-protected (read-only file system) (creating it)"},
      {FileOp::Write, 101, "OUT.TXT: disk full (writing it)"},
      {FileOp::Close, 152, "OUT.TXT: drive not ready (closing it)"},
      {FileOp::Open, 4, "IN.TXT: too many open files (opening it to read)"},
      {FileOp::Read, 162, "IN.TXT: input/output error (reading it)"},
  };
  for (const auto& c : cases) {
    // Faults from the row before are dropped, so only this row's step can fail.
    t.faults.Clear();
    t.faults.Inject(c.op, c.number);
    TextFile f(*t.dos);
    // Open and Read faults need a file to read, so they use IN.TXT; the others go through a save
    // of OUT.TXT.
    const bool reading = c.op == FileOp::Open || c.op == FileOp::Read;
    int got = reading ? ErrorNumber(f.OpenRead("IN.TXT")) : ErrorNumber(f.Create("OUT.TXT"));
    // Each step runs only if the one before gave 0, so got holds the first failure. A Write fault
    // lets Create pass and shows up here, and a Close fault gets through to the last step.
    if (got == 0) got = reading ? ErrorNumber(f.ReadLine(45)) : ErrorNumber(f.WriteLine("x"));
    if (got == 0) got = ErrorNumber(f.Close());
    // A fault that never took effect would leave got at 0 and fail here.
    EXPECT_EQ(got, c.number);
    EXPECT_EQ(f.DescribeFailure(got), c.line);
  }
}

}  // namespace
}  // namespace quelt::dos
