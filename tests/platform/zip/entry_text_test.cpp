// The first lines of an archive's entry, found by any name a reader
// extracts it under and read by the DOS text-file rules, as little of it as
// the lines need.
#include "platform/zip/entry_text.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "platform/zip/entry_names.h"
#include "platform/zip/zip_format.h"
#include "platform/zip/zip_members.h"
#include "support/test_drive.h"

namespace quelt::zip {
namespace {

const std::string kReadme = "a readme\r\n";
const std::string kText = "Line one\r\nLine two\r\n";

// One archive and what reading it must give. With `problem` set the read must fail with just that
// problem and `lines` isn't looked at; with it unset the read must succeed.
struct Case {
  const char* what;
  std::vector<Member> members;
  std::vector<std::string> lines;  // the first lines expected, the rest empty
  std::optional<EntryTextProblem> problem;
};

std::vector<Case> Cases() {
  // Over the limit of 45: the first 45 characters are kept, the other 55 dropped, and the line
  // after must still come out as the second.
  const std::string long_line(100, 'x');
  std::string twelve;
  // Two lines more than the ten asked for, so reading past the count would show.
  for (int i = 1; i <= 12; ++i) twelve += "line " + std::to_string(i) + "\r\n";
  const Member readme{.name = "README.TXT", .data = kReadme};
  return {
      {"stored", {readme, {.name = "FILE_ID.DIZ", .data = kText}}, {"Line one", "Line two"}, std::nullopt},
      {"deflated",
       {{.name = "FILE_ID.DIZ", .data = kText, .deflated = true}, readme},
       {"Line one", "Line two"},
       std::nullopt},
      {"lower case, in a ./ path",
       {{.name = "./file_id.diz", .data = kText, .deflated = true}},
       {"Line one", "Line two"},
       std::nullopt},
      {"a Unicode Path name",
       {{.name = "X.TXT", .data = kText, .unicode = "FILE_ID.DIZ"}},
       {"Line one", "Line two"},
       std::nullopt},
      {"of two, the last",
       {{.name = "FILE_ID.DIZ", .data = "first\r\n"}, {.name = "file_id.diz", .data = "second\r\n"}},
       {"second"},
       std::nullopt},
      {"ten of twelve lines",
       {{.name = "FILE_ID.DIZ", .data = twelve, .deflated = true}},
       {"line 1", "line 2", "line 3", "line 4", "line 5", "line 6", "line 7", "line 8", "line 9", "line 10"},
       std::nullopt},
      {"cut to 45, LF inside a line, Ctrl-Z ends",
       {{.name = "FILE_ID.DIZ",
         .data = long_line + "\r\na\nb\r\nend\x1A"
                             "after\r\n"}},
       {std::string(45, 'x'), "a\nb", "end"},
       std::nullopt},
      {"no description", {readme}, {}, EntryTextProblem::NoEntry},
      {"another name in the Unicode Path field",
       {{.name = "FILE_ID.DIZ", .data = kText, .unicode = "README.TXT"}},
       {"Line one", "Line two"},
       std::nullopt},
      {"encrypted", {{.name = "FILE_ID.DIZ", .data = kText, .flags = 1}}, {}, EntryTextProblem::Encrypted},
      {"a wrong CRC",
       {{.name = "FILE_ID.DIZ", .data = kText, .deflated = true, .wrong_crc = true}},
       {},
       EntryTextProblem::Damaged},
      {"not deflate data",
       {{.name = "FILE_ID.DIZ", .data = kText, .claimed = std::string(40, '\xFF')}},
       {},
       EntryTextProblem::Damaged},
  };
}

TEST(EntryTextTest, ReadsTheDescriptionUnderAnyOfItsNames) {
  for (const Case& c : Cases()) {
    testing::TestDrive t;
    t.drive.Write("UPLOAD.ZIP", Archive(c.members));
    const EntryLines got = ReadArchiveEntryLines(*t.dos, "UPLOAD.ZIP", std::nullopt, "FILE_ID.DIZ", 10, 45);
    if (c.problem) {
      ASSERT_FALSE(got) << c.what;
      EXPECT_EQ(got.error(), *c.problem) << c.what;
      continue;
    }
    ASSERT_TRUE(got) << c.what;
    std::vector<std::string> expected = c.lines;
    // The result is compared as ten lines however few the text has, so the expected ones are
    // padded with empty strings: after "second" alone, nine are added.
    expected.resize(10);
    EXPECT_EQ(*got, expected) << c.what;
  }
}

TEST(EntryTextTest, AnEntryThatInflatesToGigabytesIsReadOnlyAsFarAsTheLinesNeed) {
  // 256 MiB of spaces without a line end, deflated to about 256 KiB: the first
  // line is cut to 45 and its rest would be skipped to the end.
  const std::string chunk(1 << 20, ' ');
  z_stream z{};
  // Negative window bits give a bare deflate stream without zlib's header and checksum, the form a
  // ZIP entry holds.
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string bomb;
  std::vector<char> out(1 << 16);
  // The same 1 MiB goes in 256 times as one stream; only the last pass, i = 255, finishes it.
  for (int i = 0; i < 256; ++i) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.data()));
    z.avail_in = static_cast<uInt>(chunk.size());
    // A full output buffer may mean that more is waiting, so deflate is called again until it
    // leaves room; only then is the input used up and `next_in` free to be set anew.
    do {
      z.next_out = reinterpret_cast<Bytef*>(out.data());
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, i == 255 ? Z_FINISH : Z_NO_FLUSH);
      bomb.append(out.data(), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  testing::TestDrive t;
  // `claimed` is stored as it stands with method 8, while the headers take their uncompressed size
  // and CRC from the empty `data`, so both are 0.
  t.drive.Write("BOMB.ZIP", Archive({{.name = "FILE_ID.DIZ", .claimed = bomb}}));
  // The data is read only up to the bound: the bytes it takes, counted.
  std::uint64_t read_bytes = 0;
  const std::string file = t.drive.Read("BOMB.ZIP");
  const ReadAt read = [&](std::uint64_t offset, std::size_t n) {
    // Reads are cut at the end of the file: of 100 bytes, 64 asked for at offset 90 give 10, and
    // an offset past the end gives none.
    const std::size_t take = offset >= file.size() ? 0 : std::min<std::size_t>(n, file.size() - offset);
    read_bytes += take;
    return Bytes(file.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(offset, file.size())),
                 file.begin() + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(offset, file.size()) + take));
  };
  const FoundArchive found = FindArchiveEnd(file.size(), read);
  ASSERT_TRUE(found.archive);
  // Finding the directory read bytes too; from here only the entry's own reading counts.
  read_bytes = 0;
  const EntryLines got = ReadEntryLines(*found.archive, found.archive->records[0], read, 10, 45);
  ASSERT_TRUE(got);
  EXPECT_EQ((*got)[0], std::string(45, ' '));
  // About a quarter of the compressed data: skipping the rest of the line to its end would read
  // all of the roughly 256 KiB and fail here.
  EXPECT_LT(read_bytes, 64u * 1024) << "of " << bomb.size() << " compressed bytes";
}

}  // namespace
}  // namespace quelt::zip
