// The archiver's command line.
#include "pkzip/pkzip_command.h"

#include <gtest/gtest.h>

namespace quelt::pkzip {
namespace {

using Kind = PkzipCommand::Kind;

// Rows fill these fields by position, so a new field belongs at the end with a default; put
// between the bools, it would silently shift the expected values of existing rows. A refused row
// needs only args and valid.
struct CommandCase {
  std::vector<std::string> args;
  bool valid;
  bool verify = false;
  std::string archive = {};
  std::vector<std::string> files = {};
  bool quiet = false;
  Kind kind = Kind::Add;
};

class PkzipCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(PkzipCommandTest, ParsesOrRefuses) {
  const CommandCase& c = GetParam();
  auto parsed = ParsePkzipCommand(c.args);
  // The assertion ends the test on a mismatch, so the dereferences below never meet an empty
  // result; a row that expects refusal leaves at the next line.
  ASSERT_EQ(parsed.has_value(), c.valid);
  if (!parsed) return;
  EXPECT_EQ(parsed->kind, c.kind);
  EXPECT_EQ(parsed->quiet, c.quiet);
  EXPECT_EQ(parsed->verify, c.verify);
  EXPECT_EQ(parsed->archive, c.archive);
  EXPECT_EQ(parsed->files, c.files);
}

// The switches are accepted in either order and either case, but a repeated -a or -q is refused.
// An add needs -a, an archive and at least one file, and a file path ending in a backslash is
// refused. --help and --version are valid only alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, PkzipCommandTest,
    ::testing::Values(
        CommandCase{{"-a", "C:\\FILES\\TEST.ZIP", "FILE_ID.DIZ"}, true, false, "C:\\FILES\\TEST.ZIP", {"FILE_ID.DIZ"}},
        CommandCase{
            {"-a", "-!", "C:\\FILES\\TEST.ZIP", "FILE_ID.DIZ"}, true, true, "C:\\FILES\\TEST.ZIP", {"FILE_ID.DIZ"}},
        CommandCase{{"-!", "-A", "t.zip", "a", "b"}, true, true, "t.zip", {"a", "b"}}, CommandCase{{}, false},
        CommandCase{{"-a"}, false}, CommandCase{{"-a", "t.zip"}, false}, CommandCase{{"t.zip", "FILE_ID.DIZ"}, false},
        CommandCase{{"-x", "t.zip", "FILE_ID.DIZ"}, false}, CommandCase{{"-a", "-a", "t.zip", "FILE_ID.DIZ"}, false},
        CommandCase{{"-a", "t.zip", "C:\\FILES\\"}, false},
        CommandCase{{"-q", "-a", "t.zip", "x"}, true, false, "t.zip", {"x"}, true},
        CommandCase{{"-a", "-Q", "-!", "t.zip", "x"}, true, true, "t.zip", {"x"}, true},
        CommandCase{{"-q", "-q", "-a", "t.zip", "x"}, false}, CommandCase{{"-q"}, false},
        CommandCase{{"--help"}, true, false, "", {}, false, Kind::Help},
        CommandCase{{"--version"}, true, false, "", {}, false, Kind::Version},
        CommandCase{{"--help", "-a", "t.zip", "x"}, false}, CommandCase{{"--version", "t.zip"}, false}));

TEST(EntryNameOfTest, TakesTheLastComponentOfEitherKindOfPath) {
  EXPECT_EQ(EntryNameOf("C:\\FILES\\FILE_ID.DIZ"), "FILE_ID.DIZ");
  EXPECT_EQ(EntryNameOf("/tmp/x/file_id.diz"), "file_id.diz");
  // A drive colon ends the prefix even with no backslash after it, so C:FILE_ID.DIZ gives
  // FILE_ID.DIZ.
  EXPECT_EQ(EntryNameOf("C:FILE_ID.DIZ"), "FILE_ID.DIZ");
  EXPECT_EQ(EntryNameOf("FILE_ID.DIZ"), "FILE_ID.DIZ");
}

}  // namespace
}  // namespace quelt::pkzip
