// FILE_ID.DIZ: reading it over the buffer and writing the buffer back.
#include "describe/description_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/dos_errors.h"
#include "platform/base/program_end.h"
#include "support/program_end.h"
#include "support/test_program.h"

namespace quelt::describe {
namespace {

using testing::EndOf;

namespace fs = std::filesystem;
using testing::TestProgram;

// Runs ResetFirstLine, LoadDescriptionFile and SaveDescriptionFile against a test program with its
// own drive and console. A test typically fills the line buffer, puts bytes or a link on the
// drive, makes the call, then compares the whole buffer or the file's exact bytes. Two
// parameterized suites cover the load inputs and the injected save faults. Calls that must stop
// the program run inside EndOf, which hands back the exit code and report to compare.
constexpr const char* kDefault = "Compose your FILE_ID.DIZ text here.";

std::vector<std::string> Buffer(const Program& p) {
  std::vector<std::string> lines;
  for (const auto& l : p.DescriptionLines) lines.push_back(l.str());
  return lines;
}

// Every slot is assigned, with "" past the end of the list, so nothing carries over from an
// earlier round of a loop.
void SetBuffer(Program& p, const std::vector<std::string>& lines) {
  for (std::size_t i = 0; i < p.DescriptionLines.size(); ++i) p.DescriptionLines[i] = i < lines.size() ? lines[i] : "";
}

// Buffer returns the empty lines too, so an expected list must be filled to ten: {"one", "two"}
// gains eight empty strings.
std::vector<std::string> Padded(std::vector<std::string> lines) {
  lines.resize(10);
  return lines;
}

class DescriptionFileTest : public ::testing::Test {
 protected:
  // The number of TwoToneSignal sounds: two tones each, 800 Hz then 600 Hz.
  int Signals() const {
    const auto& tones = t.console.tones();
    int n = 0;
    // Tones are taken in pairs, so 16 tones make 8 signals; testing i + 1 keeps the second index
    // in range when the count is odd.
    for (std::size_t i = 0; i + 1 < tones.size(); i += 2) {
      EXPECT_EQ(tones[i].tone, (console::Tone{800, 150}));
      EXPECT_EQ(tones[i + 1].tone, (console::Tone{600, 100}));
      ++n;
    }
    // The loop passes over an unpaired last tone, so only this check makes it a failure.
    EXPECT_EQ(tones.size() % 2, 0u);
    return n;
  }
  // A set, because directory iteration has no fixed order. Only the top level is listed, which is
  // enough to show a file left beside FILE_ID.DIZ.
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(t.drive.path())) names.insert(e.path().filename().string());
    return names;
  }
  TestProgram t;
};

TEST_F(DescriptionFileTest, ResetFirstLineLeavesTheOtherLines) {
  SetBuffer(t.p(), {"old 1", "old 2", "", "old 4"});
  ResetFirstLine(t.p());
  EXPECT_EQ(Buffer(t.p()), Padded({kDefault, "old 2", "", "old 4"}));
}

// One file content and the buffer it must leave; lines holds just the leading entries, and Padded
// supplies the empty rest.
struct LoadCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.what; }
};

class LoadDescription : public DescriptionFileTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadDescription, ReadsUpToTenLinesOf45) {
  t.drive.Write("FILE_ID.DIZ", GetParam().bytes);
  // Filling all ten lines first shows that a load also empties the lines the file does not reach:
  // three lines read must leave seven empty, not seven "x".
  SetBuffer(t.p(), {"x", "x", "x", "x", "x", "x", "x", "x", "x", "x"});
  LoadDescriptionFile(t.p());
  EXPECT_EQ(Buffer(t.p()), Padded(GetParam().lines)) << GetParam().what;
}

// Two lines more than the buffer holds.
std::string Twelve() {
  std::string s;
  for (int i = 1; i <= 12; ++i) s += "line " + std::to_string(i) + "\r\n";
  return s;
}

const std::string k45 = "123456789012345678901234567890123456789012345";

INSTANTIATE_TEST_SUITE_P(
    Files, LoadDescription,
    ::testing::Values(LoadCase{"three lines", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
                      LoadCase{"length 0 empties every line", "", {}},
                      LoadCase{"a 60-character line", k45 + "abcdefghijklmno\r\nnext\r\n", {k45, "next"}},
                      LoadCase{"twelve lines: the last two never read",
                               Twelve(),
                               {"line 1", "line 2", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8",
                                "line 9", "line 10"}},
                      LoadCase{"LF-only lines land in line 1",
                               "first\nsecond\nthird line, long enough to be cut\nfourth\n",
                               {"first\nsecond\nthird line, long enough to be cu"}},
                      LoadCase{"ending in Ctrl-Z", "one\r\ntwo\r\n\x1a", {"one", "two"}},
                      LoadCase{"Ctrl-Z mid-line", "one\r\ntw\x1ao\r\nthree\r\n", {"one", "tw"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Unlike a file of length 0, which empties every line, a missing file must change nothing.
TEST_F(DescriptionFileTest, NoFileLeavesTheBufferAlone) {
  SetBuffer(t.p(), {"kept", "", "also kept"});
  LoadDescriptionFile(t.p());
  EXPECT_EQ(Buffer(t.p()), Padded({"kept", "", "also kept"}));
}

TEST_F(DescriptionFileTest, AHiddenReadOnlyFileIsReadAndAnyCaseOfTheNameCounts) {
  auto p = t.drive.Write("file_id.diz", "from the host\r\n");
  // Loading must not depend on write access, which the owner no longer has here.
  fs::permissions(p, fs::perms::owner_write, fs::perm_options::remove);
  LoadDescriptionFile(t.p());
  EXPECT_EQ(t.p().DescriptionLines[0], "from the host");
}

// A link that names nothing is no file: nothing is loaded, and the save
// puts a file in the link's place, making nothing where it pointed.
TEST_F(DescriptionFileTest, ADanglingLinkNamedFileIdDizIsNoFileAndTheSaveReplacesIt) {
  std::filesystem::create_directories(t.drive.path() / "away");
  // The target's directory exists, so a save that followed the link could create made.diz there;
  // the last check would find it.
  std::filesystem::create_symlink(t.drive.path() / "away" / "made.diz", t.drive.path() / "FILE_ID.DIZ");
  t.p().DescriptionLines[0] = "kept";
  LoadDescriptionFile(t.p());
  EXPECT_EQ(t.p().DescriptionLines[0], "kept");
  SaveDescriptionFile(t.p());
  EXPECT_FALSE(std::filesystem::is_symlink(t.drive.path() / "FILE_ID.DIZ"));
  // Only the first line is compared (4 characters plus CR LF), since the test sets no other line.
  EXPECT_EQ(t.drive.Read("FILE_ID.DIZ").substr(0, 6), "kept\r\n");
  EXPECT_TRUE(std::filesystem::is_empty(t.drive.path() / "away"));
}

// A link to a readable file (an uploader's link to a file only the sysop
// may read) counts as no description: nothing of the target is loaded, the
// save replaces the link with a regular file of the buffer's lines and its
// own mode, and the target keeps its bytes and mode.
TEST_F(DescriptionFileTest, ALinkNamedFileIdDizIsNeverReadOrWrittenThrough) {
  auto secret = t.drive.Write("etc/shadow", "root:$6$secret:19000::::::\r\nsecond line\r\n");
  fs::permissions(secret, fs::perms::owner_read);
  // A relative target is resolved from the link's own directory, so both forms reach the same file
  // and both must be refused.
  for (bool relative : {false, true}) {
    // Clears the regular file saved in the previous round; in the first round there is nothing to
    // remove, which is no error.
    fs::remove(t.drive.path() / "FILE_ID.DIZ");
    fs::create_symlink(relative ? fs::path("etc/shadow") : secret, t.drive.path() / "FILE_ID.DIZ");
    SetBuffer(t.p(), {"kept"});
    // Replaces "kept", so the buffer expected after the load is the default line and nine empty
    // ones.
    ResetFirstLine(t.p());
    LoadDescriptionFile(t.p());
    EXPECT_EQ(Buffer(t.p()), Padded({kDefault})) << "relative " << relative;
    SaveDescriptionFile(t.p());
    EXPECT_FALSE(fs::is_symlink(t.drive.path() / "FILE_ID.DIZ"));
    EXPECT_EQ(t.drive.Read("FILE_ID.DIZ"), std::string(kDefault) + "\r\n");
    EXPECT_NE(fs::status(t.drive.path() / "FILE_ID.DIZ").permissions(), fs::perms::owner_read);
    EXPECT_EQ(t.drive.Read("etc/shadow"), "root:$6$secret:19000::::::\r\nsecond line\r\n");
    EXPECT_EQ(fs::status(secret).permissions() & fs::perms::all, fs::perms::owner_read);
  }
}

TEST_F(DescriptionFileTest, ADirectoryNamedFileIdDizStopsWith5) {
  fs::create_directories(t.drive.path() / "FILE_ID.DIZ");
  // A directory of that name is not treated as a missing file: the load ends the program instead
  // of leaving the buffer alone.
  ProgramEnd end = EndOf([&] { LoadDescriptionFile(t.p()); });
  EXPECT_EQ(end.exit_code, 5);
  EXPECT_EQ(end.report, "Runtime error 005 at 13F0:0062.\r\n");
  EXPECT_EQ(end.explanation, "FILE_ID.DIZ: access denied (it is a directory)");
}

TEST_F(DescriptionFileTest, SaveWritesNonEmptyLinesAndSignalsEachEmptyOne) {
  struct Case {
    std::vector<std::string> buffer;
    std::string bytes;
    int signals;
  };
  // The signals are ten less the non-empty lines: two of ten filled gives 8. Empty lines are left
  // out of the file, so "third" follows "first" directly.
  const Case cases[] = {
      {{}, "", 10},
      {{"first", "", "third"}, "first\r\nthird\r\n", 8},
      {{"   ", "a"}, "   \r\na\r\n", 8},  // blanks only is not empty
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}, "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n", 0},
  };
  for (const auto& c : cases) {
    // The console collects tones across rounds; without this, the second case would count the
    // first one's ten signals as well.
    t.console.ClearTones();
    SetBuffer(t.p(), c.buffer);
    SaveDescriptionFile(t.p());
    EXPECT_EQ(t.drive.Read("FILE_ID.DIZ"), c.bytes);
    // The third case writes 8 bytes over the second one's 14, so a save that kept the old tail
    // would show here.
    EXPECT_EQ(fs::file_size(t.drive.path() / "FILE_ID.DIZ"), c.bytes.size());
    EXPECT_EQ(Signals(), c.signals);
  }
  // Repeated saves must leave no other file behind.
  EXPECT_EQ(Entries(), (std::set<std::string>{"FILE_ID.DIZ"}));
}

TEST_F(DescriptionFileTest, EveryByteSurvivesLoadAndSave) {
  // Bytes 128-255 in 45-character lines, plus the control characters that
  // are no line ends.
  std::string bytes;
  std::vector<std::string> lines;
  // The 128 values fill lines of 45, 45 and 38 bytes, starting at 128, 173 and 218; std::min stops
  // the last one at 255.
  for (int start = 128; start < 256; start += 45) {
    std::string line;
    for (int b = start; b < std::min(start + 45, 256); ++b) line.push_back(static_cast<char>(b));
    lines.push_back(line);
  }
  // A lone LF belongs to the line's text. CR and Ctrl-Z (0x1A) are absent because they would end a
  // line or the text.
  lines.push_back(std::string("\x01\x09\x0a\x1b\x7f", 5));
  for (const auto& l : lines) bytes += l + "\r\n";
  t.drive.Write("FILE_ID.DIZ", bytes);
  LoadDescriptionFile(t.p());
  EXPECT_EQ(Buffer(t.p()), Padded(lines));
  SaveDescriptionFile(t.p());
  // The round trip is exact only because no line is empty or longer than 45 characters; the save
  // skips empty lines and the load cuts long ones.
  EXPECT_EQ(t.drive.Read("FILE_ID.DIZ"), bytes);
}

// The operation to fail, the error number it fails with, and the report the program must end with.
struct SaveFault {
  dos::FileOp op;
  int error;
  const char* report;
  // What a failure names the case by, instead of its bytes.
  friend void PrintTo(const SaveFault& c, std::ostream* os) {
    *os << "operation " << static_cast<int>(c.op) << ", error " << c.error << ": " << c.report;
  }
};

class FailedDescriptionSave : public DescriptionFileTest, public ::testing::WithParamInterface<SaveFault> {};

TEST_P(FailedDescriptionSave, StopsAndLeavesTheOldFile) {
  const std::string old = "old description\r\n\xb0\xb1\xb2\r\n";
  t.drive.Write("FILE_ID.DIZ", old);
  SetBuffer(t.p(), {"new", "lines"});
  t.faults.Inject(GetParam().op, GetParam().error);
  ProgramEnd end = EndOf([&] { SaveDescriptionFile(t.p()); });
  EXPECT_EQ(end.exit_code, GetParam().error);
  EXPECT_EQ(end.report, GetParam().report);
  // Even a fault while writing or closing must leave the old bytes whole, so the new text may not
  // replace them before the close has succeeded.
  EXPECT_EQ(t.drive.Read("FILE_ID.DIZ"), old);
  EXPECT_EQ(Entries(), (std::set<std::string>{"FILE_ID.DIZ"}));
}

// The address in the report follows the operation and the number follows the fault: both Close
// cases share 01B9 but report 101 and 162.
INSTANTIATE_TEST_SUITE_P(Seam, FailedDescriptionSave,
                         ::testing::Values(SaveFault{dos::FileOp::Create, 150, "Runtime error 150 at 13F0:011B.\r\n"},
                                           SaveFault{dos::FileOp::Write, 101, "Runtime error 101 at 13F0:0166.\r\n"},
                                           SaveFault{dos::FileOp::Close, 101, "Runtime error 101 at 13F0:01B9.\r\n"},
                                           SaveFault{dos::FileOp::Close, 162, "Runtime error 162 at 13F0:01B9.\r\n"}),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(DescriptionFileTest, FailedReadsStopWithTheirNumber) {
  t.drive.Write("FILE_ID.DIZ", "a\r\n");
  // Each step of the load reports its own address. A round reaches its step only if the fault of
  // the round before is spent: the Read case needs Open to work again.
  for (auto [op, report] : {std::pair{dos::FileOp::Open, "Runtime error 004 at 13F0:0062.\r\n"},
                            std::pair{dos::FileOp::Read, "Runtime error 004 at 13F0:00A1.\r\n"},
                            std::pair{dos::FileOp::Close, "Runtime error 004 at 13F0:00D4.\r\n"}}) {
    t.faults.Inject(op, 4);
    EXPECT_EQ(EndOf([&] { LoadDescriptionFile(t.p()); }).report, report);
  }
}

}  // namespace
}  // namespace quelt::describe
