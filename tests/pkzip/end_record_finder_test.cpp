// Finding an archive's end in bytes held in memory.
#include "pkzip/zip_reading.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>

#include "pkzip/zip_fixture.h"

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;

FoundArchive Find(const Bytes& file) { return FindArchiveEnd(file.size(), Over(file)); }

class EndRecordFinderTest : public ::testing::Test {
 protected:
  void SetUp() override { zip = ReadBytes(MakeZipArchive(dir, "A.ZIP")); }
  // The bytes an update appends to `archive`.
  Bytes TailOf(const Bytes& archive) {
    auto found = Find(archive);
    EXPECT_TRUE(found.archive.has_value());
    ArchiveTail t = BuildTail(*found.archive, found.archive->end,
                              {MakeEntry("FILE_ID.DIZ", ToBytes("a description\r\n"), DosStamp{})});
    Bytes all = t.body;
    all.insert(all.end(), t.end_record.begin(), t.end_record.end());
    return all;
  }
  quelt::testing::TempDir dir;
  Bytes zip;
};

TEST_F(EndRecordFinderTest, FindsTheDirectoryAndTheOffsetFrameOfAPrefixedArchive) {
  Bytes stub(777, 'M');
  Bytes concatenated = stub;
  concatenated.insert(concatenated.end(), zip.begin(), zip.end());
  auto plain = Find(zip), shifted = Find(concatenated);
  ASSERT_TRUE(plain.archive && shifted.archive);
  EXPECT_EQ(plain.archive->frame_shift, 0u);
  EXPECT_EQ(shifted.archive->frame_shift, 777u);
  EXPECT_EQ(shifted.archive->directory_start, plain.archive->directory_start + 777);
  EXPECT_EQ(shifted.archive->end, concatenated.size());
  ASSERT_EQ(shifted.archive->records.size(), 2u);
  EXPECT_EQ(shifted.archive->records[0].name, "README.TXT");
  EXPECT_EQ(shifted.archive->records[1].name, "DATA.BIN");
}

TEST_F(EndRecordFinderTest, EveryCutOfAnUpdatesTailIsTheOldArchiveWithAnInterruptedUpdateAfterIt) {
  Bytes tail = TailOf(zip);
  // The writer puts the end record in after a hole for its signature, then
  // the signature: every state a killed writer can leave.
  const std::size_t end_at = tail.size() - 22;
  std::vector<Bytes> states;
  Bytes holed = tail;
  std::fill(holed.begin() + static_cast<std::ptrdiff_t>(end_at),
            holed.begin() + static_cast<std::ptrdiff_t>(end_at + 4), 0);
  for (std::size_t cut = 1; cut <= tail.size(); ++cut)
    states.emplace_back(holed.begin(), holed.begin() + static_cast<std::ptrdiff_t>(cut));
  for (std::size_t part = 1; part < 4; ++part) {
    states.push_back(holed);
    std::copy_n(tail.begin() + static_cast<std::ptrdiff_t>(end_at), part,
                states.back().begin() + static_cast<std::ptrdiff_t>(end_at));
  }
  for (const Bytes& state : states) {
    Bytes file = zip;
    file.insert(file.end(), state.begin(), state.end());
    auto found = Find(file);
    ASSERT_TRUE(found.archive) << state.size();
    EXPECT_EQ(found.archive->end, zip.size()) << state.size();
    EXPECT_TRUE(IsUnfinishedTail(*found.archive, zip.size(), file.size(), Over(file))) << state.size();
  }
  Bytes whole = zip;
  whole.insert(whole.end(), tail.begin(), tail.end());
  auto found = Find(whole);
  ASSERT_TRUE(found.archive);
  EXPECT_EQ(found.archive->end, whole.size());
  EXPECT_EQ(found.archive->records.size(), 3u);
}

TEST_F(EndRecordFinderTest, SomebodyElsesDataAfterTheEndIsNotTakenForAnInterruptedUpdate) {
  Bytes tail = TailOf(zip);
  auto found = Find(zip);
  ASSERT_TRUE(found.archive);
  std::vector<Bytes> trailers{ToBytes("a signature block"), Bytes(100, 0)};
  // A local header, then a directory that is not this archive's.
  Bytes other(tail.begin(), tail.end());
  auto cd = found.archive->directory;
  auto at = std::search(other.begin(), other.end(), cd.begin(), cd.begin() + 46);
  ASSERT_NE(at, other.end());
  at[20] ^= 0xFF;
  trailers.push_back(other);
  for (const Bytes& t : trailers) {
    Bytes file = zip;
    file.insert(file.end(), t.begin(), t.end());
    EXPECT_FALSE(IsUnfinishedTail(*found.archive, zip.size(), file.size(), Over(file)));
    auto f = Find(file);
    if (t == Bytes(100, 0)) {
      // NUL bytes are a transfer's padding: kept, and appended after.
      ASSERT_TRUE(f.archive);
      EXPECT_EQ(f.padding, 100u);
      EXPECT_EQ(f.append_at, file.size());
      EXPECT_EQ(f.unfinished_tail, 0u);
    } else if (t == other) {
      // Whole, its new end record is the archive's end.
      ASSERT_TRUE(f.archive);
      EXPECT_EQ(f.archive->end, file.size());
    } else {
      EXPECT_FALSE(f.archive);
      EXPECT_NE(f.problem.find("bytes of other data after its end record"), std::string::npos) << f.problem;
    }
  }
}

// The search over each file of the reader's fuzz corpus (less the three
// bytes the fuzzer takes from its end) and over every cut of it, as the
// search before its single-pass rewrite found them: the whole file's
// result, and a CRC-32 of the results of all its cuts, one per line.
struct CorpusCase {
  const char* file;
  const char* whole;
  std::uint32_t every_cut;
};
constexpr CorpusCase kCorpus[] = {
    {"comment-end-record-fits-after-update", "refused: has 1 byte of other data after its end record (at byte 23)",
     0x3163b346},
    {"comment-holds-an-end-record", "refused: has 73 bytes of other data after its end record (at byte 202)",
     0x273be7b9},
    {"empty", "end 22 record 0 directory 0 shift 0 entries 0 append 22 padding 0 tail 0", 0x93aff436},
    {"nested", "end 467 record 445 directory 334 shift 0 entries 2 append 467 padding 0 tail 0", 0xd36924d5},
    {"regress-comment-end-record-after-cut", "refused: has 1 byte of other data after its end record (at byte 62)",
     0x6ee440f0},
    {"regress-directory-shorter-than-a-record", "refused: is truncated or damaged: its central directory is incomplete",
     0x4e25eb91},
    {"regress-tail-cut-would-leave-another-archive",
     "refused: has 138 bytes of other data after its end record (at byte 93)", 0xd72baad0},
    {"regress-zip64-entry-size-wraps", "refused: has 55 bytes of other data after its end record (at byte 87)",
     0x12e6c5f6},
    {"regress-zip64-locator-offset-wraps", "refused: is not a ZIP archive", 0xc1f8ff66},
    {"self-extractor", "end 559 record 519 directory 406 shift 202 entries 2 append 559 padding 0 tail 0", 0x51770e8a},
    {"stored", "end 120 record 98 directory 47 shift 0 entries 1 append 120 padding 0 tail 0", 0xf0b4fbf3},
    {"truncated", "refused: is truncated: it has no end record", 0x84fe7bf8},
    {"two-with-comment", "end 357 record 317 directory 204 shift 0 entries 2 append 357 padding 0 tail 0", 0xaad594be},
    {"xmodem-padding", "end 357 record 317 directory 204 shift 0 entries 2 append 457 padding 100 tail 0", 0xc9701677},
    {"zip64-end", "end 433 record 393 directory 204 shift 0 entries 2 append 433 padding 0 tail 0", 0xe9fe73ea},
};

TEST(EndRecordSearch, FindsWhatItAlwaysFoundInTheCorpusAndInEveryCutOfIt) {
  for (const CorpusCase& c : kCorpus) {
    Bytes all = ReadBytes(std::filesystem::path(QUELT_SOURCE_DIR) / "fuzz/corpus/zip_reader" / c.file);
    ASSERT_GE(all.size(), 3u) << c.file;
    const Bytes file(all.begin(), all.end() - 3);
    uLong crc = crc32(0, nullptr, 0);
    for (std::size_t cut = 0; cut <= file.size(); ++cut) {
      const Bytes b(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
      const std::string line = Summary(Find(b)) + "\n";
      crc = crc32(crc, reinterpret_cast<const Bytef*>(line.data()), static_cast<uInt>(line.size()));
      if (cut == file.size()) {
        EXPECT_EQ(line, std::string(c.whole) + "\n") << c.file;
      }
    }
    EXPECT_EQ(crc, c.every_cut) << c.file;
  }
}

// An end record ending an archive's comment closes the file once an
// interrupted update's tail is cut off, and readers then take it for the
// archive. Such a tail is left as it is (the file is refused), where the
// same tail after an ordinary comment is proven and cut. The archive has a
// self-extractor's stub in front, so the hidden record's offsets, counted
// from the file's start, are as plausible as the archive's own.
TEST_F(EndRecordFinderTest, ATailIsNotCutWhereTheCutWouldLeaveTheCommentsEndRecordLast) {
  Bytes hidden_end;
  Put32(hidden_end, kEndRecordSignature);
  hidden_end.resize(kEndRecordSize, 0);  // an empty archive's end record
  auto with_comment = [&](const Bytes& last) {
    Bytes archive(300, 'M');
    archive.insert(archive.end(), zip.begin(), zip.end());
    Bytes comment = ToBytes("a comment ");
    comment.insert(comment.end(), last.begin(), last.end());
    archive[archive.size() - 2] = static_cast<std::uint8_t>(comment.size());
    archive[archive.size() - 1] = static_cast<std::uint8_t>(comment.size() >> 8);
    archive.insert(archive.end(), comment.begin(), comment.end());
    return archive;
  };
  const Bytes text(kEndRecordSize, 'x');
  const Bytes plain = with_comment(text), hiding = with_comment(hidden_end);
  auto plain_found = Find(plain), hiding_found = Find(hiding);
  ASSERT_TRUE(plain_found.archive && hiding_found.archive);
  EXPECT_EQ(plain_found.archive->records.size(), 2u);
  EXPECT_EQ(hiding_found.archive->records.size(), 0u);  // the hidden record closes the file: an empty archive
  // The outer archive of the hiding file, as an update that took it for the
  // archive wrote its tail (the search before the record was hidden).
  ArchiveLayout outer = *plain_found.archive;
  std::copy(hidden_end.begin(), hidden_end.end(), outer.comment.end() - kEndRecordSize);
  std::copy(hidden_end.begin(), hidden_end.end(), outer.end_records.end() - kEndRecordSize);
  struct Case {
    const char* comment_ends_with;
    const Bytes& archive;
    ArchiveLayout layout;
    bool cut;
  };
  const Case cases[] = {{"text", plain, *plain_found.archive, true}, {"an end record", hiding, outer, false}};
  for (const Case& c : cases) {
    ArchiveTail t = BuildTail(c.layout, c.archive.size(), {MakeEntry("FILE_ID.DIZ", ToBytes("new\r\n"), DosStamp{})});
    Bytes file = c.archive;
    file.insert(file.end(), t.body.begin(), t.body.end() - 10);  // killed before the end
    ASSERT_TRUE(IsUnfinishedTail(c.layout, c.archive.size(), file.size(), Over(file))) << c.comment_ends_with;
    auto f = Find(file);
    if (c.cut) {
      ASSERT_TRUE(f.archive) << f.problem;
      EXPECT_EQ(f.archive->end_record_at, c.layout.end_record_at);
      EXPECT_EQ(f.append_at, c.archive.size());
      EXPECT_EQ(f.unfinished_tail, file.size() - c.archive.size());
    } else {
      EXPECT_FALSE(f.archive) << Summary(f);
      EXPECT_NE(f.problem.find("other data after its end record"), std::string::npos) << f.problem;
    }
  }
}

// The search reads the file in 64 KiB blocks from its end: an archive whose
// end record, its signature, the padding after it or its directory lies
// across a block's edge is found as anywhere else.
TEST_F(EndRecordFinderTest, FindsAnArchiveWhoseRecordsLieAcrossABlocksEdge) {
  constexpr std::size_t kBlock = 64 * 1024;
  struct Case {
    std::size_t edge;       // a block's edge
    std::ptrdiff_t end_at;  // where the end record starts, from the edge
    std::size_t padding;    // NUL bytes after it
  };
  std::vector<Case> cases;
  for (std::size_t edge : {kBlock, 3 * kBlock})
    for (std::ptrdiff_t d = -30; d <= 4; ++d) cases.push_back({edge, d, 0});
  for (std::ptrdiff_t d : {-200, -30, -22, -10}) {
    cases.push_back({kBlock, d, 100});   // padding across the edge: kept, appended after
    cases.push_back({kBlock, d, 2049});  // longer than a transfer pads: somebody's data
  }
  cases.push_back({kBlock, -100 - static_cast<std::ptrdiff_t>(zip.size()) + 22 + 60, 0});  // the directory across it
  for (const Case& c : cases) {
    const std::size_t end_at = zip.size() - kEndRecordSize;
    const std::size_t stub = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(c.edge) + c.end_at) - end_at;
    Bytes file(stub, 'M');
    file.insert(file.end(), zip.begin(), zip.end());
    file.insert(file.end(), c.padding, 0);
    const std::string where =
        std::to_string(c.edge) + std::to_string(c.end_at) + " padding " + std::to_string(c.padding);
    auto f = Find(file);
    if (c.padding > kLongestPadding) {
      EXPECT_FALSE(f.archive) << where;
      EXPECT_NE(f.problem.find("of other data after its end record"), std::string::npos) << where << f.problem;
      continue;
    }
    ASSERT_TRUE(f.archive) << where << ": " << f.problem;
    EXPECT_EQ(f.archive->end_record_at, stub + end_at) << where;
    EXPECT_EQ(f.archive->frame_shift, stub) << where;
    EXPECT_EQ(f.archive->records.size(), 2u) << where;
    EXPECT_EQ(f.padding, c.padding) << where;
    EXPECT_EQ(f.append_at, file.size()) << where;
  }
}

// Once an archive followed by somebody's data is found, the search passes
// over blocks whose end records lie too far from the file's end and from
// any byte that could open a marker. An interrupted update far from the
// file's end is still found: here its entry, stored and cut off, holds an
// empty archive's end record, a block and more from the archive's, and
// 80,000 bytes after it, so the search meets that record first and
// somebody's data after it. With the marker's
// first byte changed, the archive's end record could not end the file, and
// its block is passed over.
TEST_F(EndRecordFinderTest, FindsAnInterruptedUpdateFarBeforeTheFilesEnd) {
  auto found = Find(zip);
  ASSERT_TRUE(found.archive);
  Bytes contents(70000, 'x');
  Put32(contents, kEndRecordSignature);
  contents.resize(contents.size() + kEndRecordSize - 4, 0);
  contents.resize(contents.size() + 80000, 'x');
  NewEntry stored;
  stored.fields.name = "DATA.BIN";
  stored.fields.size = stored.fields.compressed_size = contents.size();
  stored.fields.crc = static_cast<std::uint32_t>(crc32(0, contents.data(), static_cast<uInt>(contents.size())));
  stored.data = contents;
  ArchiveTail t = BuildTail(*found.archive, zip.size(), {stored});
  Bytes file = zip;
  file.insert(file.end(), t.body.begin(), t.body.begin() + static_cast<std::ptrdiff_t>(kTailMarkerSize + 140000));
  ASSERT_TRUE(IsUnfinishedTail(*found.archive, zip.size(), file.size(), Over(file)));
  auto f = Find(file);
  ASSERT_TRUE(f.archive) << f.problem;
  EXPECT_EQ(f.archive->end_record_at, found.archive->end_record_at);
  EXPECT_EQ(f.append_at, zip.size());
  EXPECT_EQ(f.unfinished_tail, file.size() - zip.size());

  // The record in the entry is then the last one, after the outer
  // archive's first local header.
  file[zip.size()] = 'q';
  const std::size_t inner = zip.size() + kTailMarkerSize + kLocalHeaderSize + stored.fields.name.size() + 70000;
  EXPECT_EQ(Find(file).problem, "is truncated or damaged: its own end record is missing (the last one in it, at byte " +
                                    std::to_string(inner) + ", belongs to an archive stored inside it)");
}

// End records whose directories start at different records of one run:
// the walk for each meets the runs walked before, and must count the
// records the same as a walk of its own. 300 records, then an end record
// claiming the last 260 (whole, but followed by another end record) and,
// last, one claiming the last 100 of them: its walk stops at the first end
// record, so its directory is not whole.
TEST(EndRecordSearch, CountsADirectoryThatStartsInsideARunWalkedBefore) {
  EntryFields fields;
  const Bytes record = CentralRecordBytes(fields);
  Bytes file;
  for (int i = 0; i < 300; ++i) file.insert(file.end(), record.begin(), record.end());
  auto end_record = [&](std::size_t entries, std::size_t first) {
    EndRecord e;
    e.entries = e.entries_on_disk = static_cast<std::uint16_t>(entries);
    e.directory_offset = static_cast<std::uint32_t>(first * record.size());
    e.directory_size = static_cast<std::uint32_t>(file.size() - first * record.size());
    return EndRecordBytes(e);
  };
  struct Case {
    std::size_t entries;  // the first end record's count
    const char* problem;
  };
  for (const Case& c : {Case{260, "has 22 bytes of other data after its end record (at byte 13800)"},
                        Case{259, "is truncated or damaged: its central directory is incomplete"},
                        Case{261, "is truncated or damaged: its central directory is incomplete"}}) {
    Bytes f = file;
    const Bytes first = end_record(c.entries, 40);
    f.insert(f.end(), first.begin(), first.end());
    EndRecord last;
    last.entries = last.entries_on_disk = 100;
    last.directory_offset = 200 * static_cast<std::uint32_t>(record.size());
    last.directory_size = static_cast<std::uint32_t>(f.size() - 200 * record.size());
    const Bytes l = EndRecordBytes(last);
    f.insert(f.end(), l.begin(), l.end());
    EXPECT_EQ(Find(f).problem, c.problem) << c.entries;
  }
}

TEST_F(EndRecordFinderTest, NamesWhyBytesAreNoArchive) {
  EXPECT_EQ(Find({}).problem, "is empty, not a ZIP archive");
  EXPECT_EQ(Find(ToBytes("just text")).problem, "is not a ZIP archive");
  EXPECT_EQ(Find(Bytes(zip.begin(), zip.begin() + 100)).problem, "is truncated: it has no end record");
}

}  // namespace
}  // namespace quelt::pkzip
