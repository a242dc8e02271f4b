// The built archiver, judged by independent readers: unzip, Python's zipfile
// and libarchive's bsdtar.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>

#include "pkzip/zip_fixture.h"
#include "platform/dos/dos.h"

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;
namespace fs = std::filesystem;

// Runs the archiver on archives made in a temporary directory and judges the outcome from outside,
// by exit status, output, raw bytes and what other ZIP programs read back. The common fixture puts
// this description in the directory before a test starts, and most tests then build an archive,
// run one update and compare with a snapshot taken before it. Successful updates must show the new
// description and keep the old entries; refused ones must leave the archive as it was. Setup goes
// through shell commands, so several tests first assert that the archive they built is the one
// they need.
const std::string kDescription = "QUELT test archive\r\nTwo lines of description\r\n";

// GoogleTest makes a new fixture object for each test, so the directory is new as well and archive
// names may repeat between tests. The parameterised fixtures below derive from this one and share
// its helpers.
class PkzipArchiverTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.Write("FILE_ID.DIZ", kDescription); }
  // Runs inside the directory, so the file is given by its bare name and is stored under it. The
  // status is left to the caller to check.
  PkzipRun Add(const fs::path& archive, const std::string& file = "FILE_ID.DIZ") {
    return RunPkzip(dir.path(), {"-a", archive.string(), file});
  }
  // unzip -p writes the contents without headings or conversion, so callers can compare exact
  // bytes, line ends included. The exit status is not looked at: a missing entry shows up as a
  // failed comparison.
  std::string EntryBytes(const fs::path& archive, const std::string& name) {
    return Capture("unzip -p " + Quote(archive.string()) + " " + Quote(name));
  }
  // unzip -Z1 prints one name a line in directory order. Comparing the whole vector therefore
  // checks the order and catches a leftover duplicate too, not just that a name is present.
  std::vector<std::string> Names(const fs::path& archive) {
    std::istringstream in(Capture("unzip -Z1 " + Quote(archive.string())));
    std::vector<std::string> names;
    for (std::string l; std::getline(in, l);) names.push_back(l);
    return names;
  }
  // Asks only that no reader reports an error; what the entries hold is checked separately by the
  // callers.
  void ExpectEveryReaderReads(const fs::path& archive) {
    for (Reader r : kReaders) EXPECT_NE(ReaderView(r, archive), "error") << ReaderName(r);
  }
  quelt::testing::TempDir dir;
};

TEST_F(PkzipArchiverTest, MakesANewArchiveHoldingTheDescriptionWithItsTime) {
  // A time with odd seconds shows the two-second rounding of DOS times.
  std::system(("touch -d '2024-03-05 14:27:41' " + Quote((dir.path() / "FILE_ID.DIZ").string())).c_str());
  auto archive = dir.path() / "NEW.ZIP";
  PkzipRun run = Add(archive);
  ASSERT_EQ(run.status, 0) << run.output;
  ExpectEveryReaderReads(archive);
  EXPECT_EQ(Names(archive), std::vector<std::string>{"FILE_ID.DIZ"});
  EXPECT_EQ(EntryBytes(archive, "FILE_ID.DIZ"), kDescription);
  // DOS times keep the seconds halved: 41 / 2 is stored as 20 and read back as 40.
  EXPECT_EQ(
      Capture(
          "python3 -c \"import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).getinfo('FILE_ID.DIZ').date_time)\" " +
          Quote(archive.string())),
      "(2024, 3, 5, 14, 27, 40)\n");
  // Nothing but the archive was left in the directory.
  int files = 0;
  // A true result adds 1. FILE_ID.DIZ and NEW.ZIP make 2, so a temporary file left behind would
  // make it 3.
  for (auto& e : fs::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 2);
}

TEST_F(PkzipArchiverTest, AddsToAnExistingArchiveKeepingEveryOldByteAndRecord) {
  auto archive = MakeZipArchive(dir, "OLD.ZIP");
  // Taken before the run, because the update changes this same file.
  Bytes old = ReadBytes(archive);
  std::string readme = EntryBytes(archive, "README.TXT"), data = EntryBytes(archive, "DATA.BIN");
  PkzipRun run = Add(archive);
  ASSERT_EQ(run.status, 0) << run.output;
  Bytes now = ReadBytes(archive);
  // Must stop the test when it fails: the three-iterator std::equal below reads old.size() bytes
  // from the new file without checking its length.
  ASSERT_GT(now.size(), old.size());
  EXPECT_TRUE(std::equal(old.begin(), old.end(), now.begin())) << "the old archive is not a prefix of the new one";
  // The old central directory's records, byte for byte, in the new one.
  std::uint32_t cd_size = Get32(old, old.size() - 22 + 12), cd_offset = Get32(old, old.size() - 22 + 16);
  // The directory offset serves directly as a position in the file, which holds because nothing
  // stands in front of this archive. The 22 bytes counted back from the end likewise assume an end
  // record without a comment.
  std::string old_records(old.begin() + cd_offset, old.begin() + cd_offset + cd_size);
  // Searches only behind the old bytes. The old directory is still there in the part in front, so
  // a search of the whole file would succeed even if the new directory had lost the records.
  EXPECT_NE(ToString(Bytes(now.begin() + static_cast<std::ptrdiff_t>(old.size()), now.end())).find(old_records),
            std::string::npos);
  ExpectEveryReaderReads(archive);
  EXPECT_EQ(Names(archive), (std::vector<std::string>{"README.TXT", "DATA.BIN", "FILE_ID.DIZ"}));
  EXPECT_EQ(EntryBytes(archive, "README.TXT"), readme);
  EXPECT_EQ(EntryBytes(archive, "DATA.BIN"), data);
  EXPECT_EQ(EntryBytes(archive, "FILE_ID.DIZ"), kDescription);
  // The bytes written are the entry and the directory: no copy.
  EXPECT_LT(now.size() - old.size(), cd_size + 200 + kDescription.size());
}

TEST_F(PkzipArchiverTest, TakesDosPathsThroughTheDosLayer) {
  // A long host name is reached by its 8.3 alias, as QUELT names it.
  ShortNamedDir area;
  auto archive = area.path() / "My Archive 2024.zip";
  fs::copy_file(MakeZipArchive(dir, "SOURCE.ZIP"), archive);
  fs::copy_file(dir.path() / "FILE_ID.DIZ", area.path() / "FILE_ID.DIZ");
  // With the host's root as the base, absolute host paths such as the temporary directory's have a
  // DOS path.
  dos::Dos drive("/");
  auto dos_archive = drive.DosPathOf(archive.string());
  auto dos_description = drive.DosPathOf((area.path() / "FILE_ID.DIZ").string());
  // Both results are dereferenced below, so a path without a DOS form has to end the test here.
  ASSERT_TRUE(dos_archive && dos_description);
  // The alias comes from dropping the spaces, raising the case and keeping six characters: "My
  // Archive 2024" becomes MYARCH, then ~1 and the extension.
  ASSERT_NE(dos_archive->find("MYARCH~1.ZIP"), std::string::npos) << *dos_archive;
  // Started in the root directory, away from both files, so the DOS paths have to lead to them.
  PkzipRun run = RunPkzip("/", {"-a", *dos_archive, *dos_description});
  ASSERT_EQ(run.status, 0) << run.output;
  // Read through the long host name, which shows that the update reached the existing file and did
  // not create a second one named after the alias.
  EXPECT_EQ(EntryBytes(archive, "FILE_ID.DIZ"), kDescription);
  // A new archive in a DOS directory gets the name as given.
  auto new_dos = *drive.DosPathOf(area.path().string()) + "\\NEW.ZIP";
  ASSERT_EQ(RunPkzip(area.path(), {"-a", new_dos, "FILE_ID.DIZ"}).status, 0);
  EXPECT_EQ(EntryBytes(area.path() / "NEW.ZIP", "FILE_ID.DIZ"), kDescription);
  EXPECT_NE(RunPkzip(area.path(), {"-a", "C:\\NO\\SUCH\\DIR\\X.ZIP", "FILE_ID.DIZ"}).status, 0);
}

TEST_F(PkzipArchiverTest, DeflatesWhenThatIsSmallerAndStoresOtherwise) {
  std::string long_text;
  // Ten copies of a 50-byte line give 500 bytes, nearly all repetition, which deflate shrinks
  // well. The single byte of TINY.DIZ cannot shrink: even the shortest deflate block holding one
  // literal takes 3 bytes.
  for (int i = 0; i < 10; ++i) long_text += "A line of a long description that repeats itself\r\n";
  dir.Write("LONG.DIZ", long_text);
  dir.Write("TINY.DIZ", "x");
  auto archive = dir.path() / "M.ZIP";
  ASSERT_EQ(RunPkzip(dir.path(), {"-a", archive.string(), "LONG.DIZ", "TINY.DIZ"}).status, 0);
  std::string info = Capture("unzip -v " + Quote(archive.string()));
  // The listing covers both entries, so finding both words means that the method was chosen for
  // each file and not once for the archive.
  EXPECT_NE(info.find("Defl:"), std::string::npos) << info;
  EXPECT_NE(info.find("Stored"), std::string::npos) << info;
  EXPECT_EQ(EntryBytes(archive, "LONG.DIZ"), long_text);
  EXPECT_EQ(EntryBytes(archive, "TINY.DIZ"), "x");
  ExpectEveryReaderReads(archive);
}

struct ReplaceCase {
  std::vector<std::string> old_names;  // descriptions already in the archive
};

// Takes the parameter through WithParamInterface, because the fixture it derives from is already a
// Test; TestWithParam would bring in a second Test base.
class PkzipReplaceTest : public PkzipArchiverTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(PkzipReplaceTest, LeavesOneDescriptionWithTheNewBytes) {
  auto archive = MakeZipArchive(dir, "R.ZIP");
  for (const std::string& n : GetParam().old_names) {
    // The old descriptions go to a subdirectory so that they do not overwrite the new FILE_ID.DIZ.
    // zip then runs inside it, which keeps "old/" out of the stored names.
    dir.Write("old/" + n, "an old description of " + n + "\r\n");
    std::system(
        ("cd " + Quote((dir.path() / "old").string()) + " && zip -q " + Quote(archive.string()) + " " + n).c_str());
  }
  // The archive starts with two entries, so the case with two spellings must have four here. This
  // also proves that the zip commands worked, since their status is not looked at.
  ASSERT_EQ(Names(archive).size(), 2 + GetParam().old_names.size());
  PkzipRun run = Add(archive);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("Updating: FILE_ID.DIZ"), std::string::npos) << run.output;
  // The old description is gone under whichever spelling it had, and the new one stands last,
  // behind the entries that were kept.
  EXPECT_EQ(Names(archive), (std::vector<std::string>{"README.TXT", "DATA.BIN", "FILE_ID.DIZ"}));
  EXPECT_EQ(EntryBytes(archive, "FILE_ID.DIZ"), kDescription);
  ExpectEveryReaderReads(archive);
}

// The second case shows that names match whatever their case; the third shows that all matching
// entries are replaced, not just the first one found.
INSTANTIATE_TEST_SUITE_P(Names, PkzipReplaceTest,
                         ::testing::Values(ReplaceCase{{"FILE_ID.DIZ"}}, ReplaceCase{{"file_id.diz"}},
                                           ReplaceCase{{"FILE_ID.DIZ", "file_id.diz"}}));

TEST_F(PkzipArchiverTest, ReplacesAgainAndAgainWithoutGrowingMoreThanTheDirectory) {
  auto archive = MakeZipArchive(dir, "AGAIN.ZIP");
  // Each round updates what the round before left, so from the second on the archiver replaces an
  // entry that it wrote itself. The text changes every time, and only "version 4" may remain.
  for (int i = 0; i < 5; ++i) {
    dir.Write("FILE_ID.DIZ", "version " + std::to_string(i) + "\r\n");
    ASSERT_EQ(Add(archive).status, 0);
  }
  EXPECT_EQ(Names(archive), (std::vector<std::string>{"README.TXT", "DATA.BIN", "FILE_ID.DIZ"}));
  EXPECT_EQ(EntryBytes(archive, "FILE_ID.DIZ"), "version 4\r\n");
  ExpectEveryReaderReads(archive);
}

// The two ways offsets can count in an archive with a program in front. After zip -A they count
// from the start of the file; after plain joining they still count from the start of the ZIP part,
// 5000 bytes short of the real positions.
enum class Prefix { AdjustedByZipA, Concatenated };

class PkzipSelfExtractorTest : public PkzipArchiverTest, public ::testing::WithParamInterface<Prefix> {};

TEST_P(PkzipSelfExtractorTest, KeepsThePrefixAndTheCommentAndWritesOffsetsInTheArchivesFrame) {
  auto zip = MakeZipArchive(dir, "PLAIN.ZIP");
  std::system(("echo 'An archive comment, kept as it is' | zip -q -z " + Quote(zip.string())).c_str());
  std::string stub(5000, '\0');
  // The text has 23 characters, so the index stays within it and the stub holds no zero byte from
  // its end.
  for (std::size_t i = 0; i < stub.size(); ++i) stub[i] = static_cast<char>("MZ self-extractor stub "[i % 23]);
  auto archive = dir.Write("SFX.EXE", stub + dir.Read("PLAIN.ZIP"));
  if (GetParam() == Prefix::AdjustedByZipA) std::system(("zip -q -A " + Quote(archive.string())).c_str());
  // Taken after zip -A has run, since that rewrites the offsets in the file and an earlier copy
  // would not match.
  Bytes old = ReadBytes(archive);
  std::string comment_query =
      "python3 -c \"import sys, zipfile; print(zipfile.ZipFile(sys.argv[1]).comment)\" " + Quote(archive.string());
  std::string comment = Capture(comment_query);
  // Without this, a comment that was never set would compare equal to itself after the update and
  // the check would prove nothing.
  ASSERT_NE(comment.find("kept as it is"), std::string::npos);

  PkzipRun run = Add(archive);
  ASSERT_EQ(run.status, 0) << run.output;
  Bytes now = ReadBytes(archive);
  EXPECT_TRUE(std::equal(old.begin(), old.end(), now.begin()));
  EXPECT_EQ(Capture(comment_query), comment);
  ExpectEveryReaderReads(archive);
  EXPECT_EQ(EntryBytes(archive, "FILE_ID.DIZ"), kDescription);
  EXPECT_EQ(Names(archive), (std::vector<std::string>{"README.TXT", "DATA.BIN", "FILE_ID.DIZ"}));
  // Still runs as it did: the stub is untouched.
  EXPECT_EQ(ToString(Bytes(now.begin(), now.begin() + 5000)), stub);
}

INSTANTIATE_TEST_SUITE_P(Frames, PkzipSelfExtractorTest,
                         ::testing::Values(Prefix::AdjustedByZipA, Prefix::Concatenated));

TEST_F(PkzipArchiverTest, UpdatesAZip64ArchiveOfMoreThan65535Entries) {
  auto archive = dir.path() / "BIG.ZIP";
  int status = 0;
  // zipfile adds the Zip64 records by itself once there are more than 65535 entries, so the
  // starting archive comes from an independent writer.
  Capture(
      "python3 -c \"import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
      "    for i in range(70000): z.writestr('f%05d.txt' % i, b'')\" " +
          Quote(archive.string()),
      &status);
  ASSERT_EQ(status, 0);
  Bytes old = ReadBytes(archive);
  // The first round adds the description to Python's archive; the second replaces it in one the
  // archiver wrote itself. The count must therefore be 70001 at the end, not 70002.
  for (int round = 0; round < 2; ++round) {
    PkzipRun run = Add(archive);
    ASSERT_EQ(run.status, 0) << run.output;
  }
  Bytes now = ReadBytes(archive);
  // Its directory is far more than readers' 64 KiB of sight, so it was
  // rewritten: every old entry is still there, byte for byte, first.
  ASSERT_GT(now.size(), old.size());
  // Counting back from the end: 22 bytes of end record, 20 of Zip64 locator and 56 of Zip64 end
  // record, whose field at 48 holds the directory's offset. The comparison thus covers the entries
  // up to the old directory, which is replaced.
  EXPECT_TRUE(std::equal(
      old.begin(), old.begin() + static_cast<std::ptrdiff_t>(Get64(old, old.size() - 22 - 20 - 56 + 48)), now.begin()))
      << "an old entry's bytes moved or changed";
  // Zip64 end records: the 16-bit count says "see the Zip64 record".
  EXPECT_EQ(Get16(now, now.size() - 22 + 10), 0xFFFF);
  EXPECT_EQ(Get32(now, now.size() - 22 - 20), kZip64LocatorSignature);
  // testzip reads all entries and checks their CRCs. The command changes to the directory first so
  // that open() finds the original FILE_ID.DIZ to compare with.
  EXPECT_EQ(Capture("cd " + Quote(dir.path().string()) +
                    " && python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
                    "assert z.testzip() is None; print(len(z.namelist()), z.read('FILE_ID.DIZ') == open('FILE_ID.DIZ', "
                    "'rb').read())\" " +
                    Quote(archive.string())),
            "70001 True\n");
  Capture("unzip -tqq " + Quote(archive.string()), &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Capture("bsdtar -tf " + Quote(archive.string()) + " | wc -l"), "70001\n");
  EXPECT_EQ(EntryBytes(archive, "FILE_ID.DIZ"), kDescription);
}

// An archive whose one entry holds 4.5 GiB of zeros, kept as a hole, so
// that the entries added after it lie beyond the 32-bit offsets.
void MakeSparseZip64Archive(const fs::path& path) {
  // 4608 MiB, or 4,831,838,208 bytes, which is past the 4,294,967,295 that a 32-bit field can
  // hold.
  constexpr std::uint64_t kSize = 4608ull << 20;
  // The CRC of kSize zeros, built by doubling a run of zeros.
  Bytes zeros(1 << 20, 0);
  std::uint32_t run = static_cast<std::uint32_t>(crc32(0, zeros.data(), static_cast<uInt>(zeros.size())));
  std::uint64_t run_length = zeros.size();
  std::uint32_t crc = 0;
  // Walks the bits of the size counted in 1 MiB runs. 4608 is 4096 + 512, so the CRC takes in a
  // run of 512 MiB and one of 4 GiB, in 13 rounds instead of 4608. Starting at 0, the CRC of no
  // bytes, is right for the first combination, and the order of the runs does not matter because
  // all of them are zeros.
  for (std::uint64_t left = kSize / run_length; left > 0; left >>= 1) {
    if (left & 1) crc = static_cast<std::uint32_t>(crc32_combine(crc, run, static_cast<z_off_t>(run_length)));
    // A run joined to itself is the CRC of twice as many zeros; the length must double along with
    // it, or the next combination would be wrong.
    run = static_cast<std::uint32_t>(crc32_combine(run, run, static_cast<z_off_t>(run_length)));
    run_length *= 2;
  }
  EntryFields e;
  e.name = "HUGE.BIN";
  e.crc = crc;
  e.size = e.compressed_size = kSize;
  Bytes head = LocalHeaderBytes(e);
  // The local header starts at byte 0 and the data follows at once, so this is both the
  // directory's offset and its position in the file.
  const std::uint64_t directory_at = head.size() + kSize;
  Bytes tail = CentralRecordBytes(e);
  // Measured now, while the tail holds nothing but the directory; the end records appended below
  // must not count towards it.
  const std::uint64_t directory_size = tail.size();
  Zip64EndRecord z;
  z.entries = z.entries_on_disk = 1;
  z.directory_size = directory_size;
  z.directory_offset = directory_at;
  Bytes z64 = Zip64EndRecordBytes(z);
  tail.insert(tail.end(), z64.begin(), z64.end());
  // The locator gives the place of the Zip64 end record, which follows the directory directly.
  Bytes loc = Zip64LocatorBytes(Zip64Locator{0, directory_at + directory_size, 1});
  tail.insert(tail.end(), loc.begin(), loc.end());
  EndRecord end;
  end.entries = end.entries_on_disk = 1;
  end.directory_size = static_cast<std::uint32_t>(directory_size);
  // The largest 32-bit value tells readers to take the offset from the Zip64 record. The count and
  // the directory size fit their fields and hold the real values.
  end.directory_offset = kMax32;
  Bytes end_bytes = EndRecordBytes(end);
  tail.insert(tail.end(), end_bytes.begin(), end_bytes.end());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(head.data(), 1, head.size(), f);
  // Seeking past the end and writing there leaves a hole that reads as zeros, so the data takes
  // almost no disk space. The position needs a 64-bit long.
  std::fseek(f, static_cast<long>(directory_at), SEEK_SET);
  std::fwrite(tail.data(), 1, tail.size(), f);
  std::fclose(f);
}

TEST_F(PkzipArchiverTest, AddsBeyondFourGibibytesWithZip64Offsets) {
  auto archive = dir.path() / "HUGE.ZIP";
  MakeSparseZip64Archive(archive);
  std::string listing =
      "python3 -c \"import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); "
      "print([(i.filename, i.file_size) for i in z.infolist()])\" " +
      Quote(archive.string());
  // Proves that the hand-built archive is readable before the archiver touches it, so a later
  // failure points at the update.
  ASSERT_EQ(Capture(listing), "[('HUGE.BIN', 4831838208)]\n");
  PkzipRun run = Add(archive);
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Capture(listing),
            "[('HUGE.BIN', 4831838208), ('FILE_ID.DIZ', " + std::to_string(kDescription.size()) + ")]\n");
  // The new entry lies beyond 4 GiB, so unzip, bsdtar and Python each find it only by following
  // its 64-bit offset.
  EXPECT_EQ(EntryBytes(archive, "FILE_ID.DIZ"), kDescription);
  EXPECT_EQ(Capture("bsdtar -xOf " + Quote(archive.string()) + " FILE_ID.DIZ"), kDescription);
  EXPECT_EQ(Capture("python3 -c \"import sys, zipfile; "
                    "sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read('FILE_ID.DIZ').decode())\" " +
                    Quote(archive.string())),
            kDescription);
}

// libarchive reads the last 16 KiB of the file and looks for the end
// record at every position but the first of them: with a comment of 16,362
// bytes the record starts exactly there and an append would leave bsdtar
// reading the entries from the start, the old description among them.
TEST_F(PkzipArchiverTest, BsdtarReadsTheNewDescriptionWithCommentsAroundItsSixteenKibibytes) {
  // With the 22 bytes of the end record these make 16383, 16384 and 16385 bytes, one on each side
  // of 16 KiB and one exactly on it.
  for (std::size_t comment : {16361u, 16362u, 16363u}) {
    dir.Write("old/README.TXT", "read me\r\n");
    dir.Write("old/FILE_ID.DIZ", "the old description\r\n");
    auto archive = dir.path() / "C.ZIP";
    // zip would update the archive left by the previous round, whose comment is already in place,
    // instead of making a new one.
    fs::remove(archive);
    std::system(("cd " + Quote((dir.path() / "old").string()) + " && zip -q -X " + Quote(archive.string()) +
                 " README.TXT FILE_ID.DIZ")
                    .c_str());
    Bytes b = ReadBytes(archive);
    // A length of zero means that the end record is the last thing in the file and its length
    // field the last two bytes, which the patch below relies on.
    ASSERT_EQ(Get16(b, b.size() - 2), 0u);
    // The length is stored low byte first: 16362 is 0x3FEA, written as EA 3F. The comment itself
    // must then be exactly that long for the record to end where the file does.
    b[b.size() - 2] = static_cast<std::uint8_t>(comment);
    b[b.size() - 1] = static_cast<std::uint8_t>(comment >> 8);
    b.insert(b.end(), comment, 'c');
    WriteBytes(archive, b);
    // The old description has to be readable at this comment size first; otherwise the check after
    // the update would not show a change from old to new.
    ASSERT_EQ(Capture("bsdtar -xOf " + Quote(archive.string()) + " FILE_ID.DIZ"), "the old description\r\n");
    PkzipRun run = Add(archive);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Capture("bsdtar -xOf " + Quote(archive.string()) + " FILE_ID.DIZ"), kDescription) << comment;
    EXPECT_EQ(Capture("bsdtar -tf " + Quote(archive.string())), "README.TXT\nFILE_ID.DIZ\n") << comment;
    EXPECT_EQ(EntryBytes(archive, "FILE_ID.DIZ"), kDescription) << comment;
    ExpectEveryReaderReads(archive);
  }
}

// The name picks the branch in Make and also becomes the test's name, so it has to match a branch
// exactly.
struct Refusal {
  std::string name;
  std::string reason;  // a part of the message
};

class PkzipRefusalTest : public PkzipArchiverTest, public ::testing::WithParamInterface<Refusal> {
 protected:
  // The archive of each case, as the case makes it.
  fs::path Make(const std::string& name) {
    // The damaged archives are derived from this good one, which stays beside them under another
    // name. The branches below are independent tests of the name, and one of them applies to a
    // case.
    auto zip = MakeZipArchive(dir, "GOOD.ZIP");
    Bytes good = ReadBytes(zip);
    auto target = dir.path() / "TEST.ZIP";
    if (name == "text file") dir.Write("TEST.ZIP", "This is a text file, not an archive.\r\n");
    if (name == "empty file") dir.Write("TEST.ZIP", "");
    if (name == "truncated in the middle")
      WriteBytes(target, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)));
    // Leaves 15 of the end record's 22 bytes.
    if (name == "truncated end record") WriteBytes(target, Bytes(good.begin(), good.end() - 7));
    if (name == "truncated directory") {
      // The end record kept, a piece of the directory before it cut out.
      Bytes cut(good.begin(), good.end() - 22 - 30);
      // The end record still states the old size and offset, so the directory it describes would
      // now reach 30 bytes past the place where the record starts.
      cut.insert(cut.end(), good.end() - 22, good.end());
      WriteBytes(target, cut);
    }
    if (name == "directory") fs::create_directory(target);
    // Permission bits do not stop root from writing, so when the tests run as root this refusal
    // has to come from looking at the mode, not from a failed open.
    if (name == "read-only") {
      WriteBytes(target, good);
      ::chmod(target.c_str(), 0444);
    }
    if (name == "multi-disk") {
      Bytes b = good;
      b[b.size() - 22 + 4] = 2;  // this is disk 2 ...
      b[b.size() - 22 + 6] = 0;  // ... and the directory starts on disk 0
      WriteBytes(target, b);
    }
    if (name == "encrypted directory") {
      // The directory replaced by an archive extra data record, as a
      // central-directory encryption writes it.
      std::uint32_t cd_size = Get32(good, good.size() - 22 + 12), cd_offset = Get32(good, good.size() - 22 + 16);
      Bytes b(good.begin(), good.begin() + cd_offset);
      Put32(b, kArchiveExtraDataSignature);
      Put32(b, cd_size - 8);
      // Signature and length take 8 bytes and the filler the rest, so the block is as long as the
      // old directory and the end record's numbers still agree. Only the signature gives the case
      // away.
      b.insert(b.end(), cd_size - 8, 0x5A);
      b.insert(b.end(), good.end() - 22, good.end());
      WriteBytes(target, b);
    }
    if (name == "local name differs") {
      // The directory names DATA.BIN as DATA.BIM; its local header as it was.
      Bytes b = good;
      // The search starts at the directory so that it passes over the same name in the local
      // header, which has to stay as it is.
      std::uint32_t cd_offset = Get32(good, good.size() - 22 + 16);
      auto at = std::search(b.begin() + cd_offset, b.end(), std::begin("DATA.BIN"), std::end("DATA.BIN") - 1);
      // Turns DATA.BIN into DATA.BIM. The length stays the same, so no size or offset in the
      // archive becomes wrong and the name is the only difference.
      if (at != b.end()) at[7] = 'M';
      WriteBytes(target, b);
    }
    if (name == "directory entry of the file's name") {
      dir.Write("dirs/README.TXT", "read me\r\n");
      fs::create_directories(dir.path() / "dirs/FILE_ID.DIZ");
      dir.Write("dirs/FILE_ID.DIZ/INSIDE.TXT", "inside\r\n");
      // With -r, zip stores the directory itself as an entry named FILE_ID.DIZ/, which would
      // collide with the file to be added.
      std::system(("cd " + Quote((dir.path() / "dirs").string()) + " && zip -q -r " + Quote(target.string()) +
                   " README.TXT FILE_ID.DIZ")
                      .c_str());
    }
    if (name == "foreign data after the end") {
      // The end record still announces no comment, so these 18 bytes belong to nothing the archive
      // describes.
      Bytes b = good;
      for (char c : std::string("somebody's trailer")) b.push_back(static_cast<std::uint8_t>(c));
      WriteBytes(target, b);
    }
    return target;
  }
};

TEST_P(PkzipRefusalTest, NamesTheArchiveAndTheReasonAndLeavesItUntouched) {
  auto archive = Make(GetParam().name);
  // A directory has no bytes to read, so that case is checked for being still empty instead.
  bool is_dir = fs::is_directory(archive);
  Bytes before = is_dir ? Bytes{} : ReadBytes(archive);
  struct stat st_before {};
  ::stat(archive.c_str(), &st_before);
  PkzipRun run = RunPkzip(dir.path(), {"-a", "TEST.ZIP", "FILE_ID.DIZ"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("TEST.ZIP"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find(GetParam().reason), std::string::npos) << run.output;
  if (is_dir) {
    EXPECT_TRUE(fs::is_empty(archive));
  } else {
    EXPECT_EQ(ReadBytes(archive), before);
    struct stat st {};
    ::stat(archive.c_str(), &st);
    // Equal bytes alone would not reveal an archive that was written again with the same contents;
    // the modification time, compared to the nanosecond, does.
    EXPECT_EQ(st.st_mtim.tv_nsec, st_before.st_mtim.tv_nsec);
    EXPECT_EQ(st.st_mtim.tv_sec, st_before.st_mtim.tv_sec);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PkzipRefusalTest,
    ::testing::Values(Refusal{"text file", "is not a ZIP archive"}, Refusal{"empty file", "is empty"},
                      Refusal{"truncated in the middle", "truncated"}, Refusal{"truncated end record", "truncated"},
                      Refusal{"truncated directory", "truncated"}, Refusal{"directory", "is a directory"},
                      Refusal{"multi-disk", "spans several disks"},
                      Refusal{"encrypted directory", "encrypted central directory"},
                      Refusal{"foreign data after the end", "data after its end record"},
                      Refusal{"read-only", "is read-only"},
                      Refusal{"local name differs", "is damaged: the local header at byte"},
                      Refusal{"directory entry of the file's name", "holds a directory entry FILE_ID.DIZ/"}),
    [](const ::testing::TestParamInfo<Refusal>& i) {
      // GoogleTest allows only letters, digits and underscores in these names, so "read-only"
      // becomes read_only. The names must still differ from one another afterwards.
      std::string n = i.param.name;
      std::replace_if(
          n.begin(), n.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
      return n;
    });

TEST_F(PkzipArchiverTest, KeepsOwnerModeInodeAndHardLinks) {
  auto archive = MakeZipArchive(dir, "LINKED.ZIP");
  ::chmod(archive.c_str(), 0640);
  auto other_name = dir.path() / "OTHER.ZIP";
  // The second name shows whether the update went into the same file: had a new file been renamed
  // over the first name, this one would still lead to the old archive.
  ASSERT_EQ(::link(archive.c_str(), other_name.c_str()), 0);
  // Giving a file to another owner takes root's rights. Without them the test still compares the
  // owner and group, which are then the user's own.
  bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(archive.c_str(), 65534, 65534), 0);
  }
  struct stat before {};
  ::stat(archive.c_str(), &before);
  ASSERT_EQ(Add(archive).status, 0);
  struct stat after {};
  ::stat(archive.c_str(), &after);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(after.st_nlink, 2u);
  // Read through the name that was not given to the archiver, so the change is visible through
  // both links.
  EXPECT_EQ(EntryBytes(other_name, "FILE_ID.DIZ"), kDescription);
}

TEST_F(PkzipArchiverTest, VerificationSwitchSaysItIsUnavailableAndAddsAnyway) {
  auto archive = MakeZipArchive(dir, "V.ZIP");
  PkzipRun run = RunPkzip(dir.path(), {"-a", "-!", archive.string(), "FILE_ID.DIZ"});
  // The switch brings a notice, not a failure: the status stays 0 and the file is added.
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("authenticity verification"), std::string::npos) << run.output;
  EXPECT_EQ(EntryBytes(archive, "FILE_ID.DIZ"), kDescription);
}

TEST_F(PkzipArchiverTest, WrongCommandLinesGetTheUsageAndChangeNothing) {
  auto archive = MakeZipArchive(dir, "U.ZIP");
  Bytes before = ReadBytes(archive);
  for (std::vector<std::string> args : {std::vector<std::string>{},
                                        {"-a"},
                                        {"-a", archive.string()},
                                        {"-d", archive.string(), "FILE_ID.DIZ"},
                                        {archive.string(), "FILE_ID.DIZ"}}) {
    PkzipRun run = RunPkzip(dir.path(), args);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.output.find("Usage: pkzip -a [-!] [-q] ARCHIVE FILE..."), std::string::npos) << run.output;
  }
  EXPECT_EQ(ReadBytes(archive), before);
}

TEST_F(PkzipArchiverTest, AMissingFileLeavesTheArchiveUntouched) {
  auto archive = MakeZipArchive(dir, "MISS.ZIP");
  Bytes before = ReadBytes(archive);
  PkzipRun run = RunPkzip(dir.path(), {"-a", archive.string(), "NOSUCH.DIZ"});
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("NOSUCH.DIZ"), std::string::npos) << run.output;
  EXPECT_EQ(ReadBytes(archive), before);
}

TEST_F(PkzipArchiverTest, ANamedPipeToAddIsRefusedAtOnce) {
  auto archive = MakeZipArchive(dir, "PIPE.ZIP");
  Bytes before = ReadBytes(archive);
  ASSERT_EQ(::mkfifo((dir.path() / "PIPE.DIZ").c_str(), 0644), 0);
  // No writer ever opens the pipe: waiting on it would hang until the guard.
  int status = 0;
  std::string out = Capture("cd " + Quote(dir.path().string()) + " && timeout 60 " +
                                Quote(std::string(QUELT_BIN_DIR) + "/pkzip") + " -a PIPE.ZIP PIPE.DIZ",
                            &status, true);
  // timeout exits with 124 when it has to stop the program, so a status of 1 tells a refusal from
  // a hang.
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("PIPE.DIZ: is not a regular file"), std::string::npos) << out;
  EXPECT_EQ(ReadBytes(archive), before);
}

TEST_F(PkzipArchiverTest, ADescriptionStoredUnderAnotherSpellingOfItsPathIsReplaced) {
  // Leading "./" and "/", repeated or mixed, a backslash as separator and lower case: each
  // spelling must count as the FILE_ID.DIZ being added.
  for (std::string old_name :
       {"./FILE_ID.DIZ", "./file_id.diz", ".\\FILE_ID.DIZ", "././FILE_ID.DIZ", "/FILE_ID.DIZ", "/./file_id.diz"}) {
    auto archive = dir.path() / "DOTS.ZIP";
    fs::remove(archive);
    int status = 0;
    // writestr takes the name as an argument, so spellings that a file on disk could not supply
    // can be stored.
    Capture(
        "python3 -c \"import sys, zipfile\nwith zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
        "    z.writestr('README.TXT', b'read me')\n    z.writestr(sys.argv[2], b'old')\" " +
            Quote(archive.string()) + " " + Quote(old_name),
        &status);
    ASSERT_EQ(status, 0);
    PkzipRun run = Add(archive);
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("Updating: FILE_ID.DIZ"), std::string::npos) << old_name << ": " << run.output;
    // Every reader lists one entry that extracts to FILE_ID.DIZ.
    EXPECT_EQ(Names(archive), (std::vector<std::string>{"README.TXT", "FILE_ID.DIZ"})) << old_name;
    // A second reader confirms that the old spelling is gone, since one that was left over would
    // extract to the same file.
    EXPECT_EQ(Capture("bsdtar -tf " + Quote(archive.string())), "README.TXT\nFILE_ID.DIZ\n") << old_name;
    EXPECT_EQ(EntryBytes(archive, "FILE_ID.DIZ"), kDescription);
    ExpectEveryReaderReads(archive);
  }
}

TEST_F(PkzipArchiverTest, TwoRunsCreatingOneNewArchiveBothAddTheirFile) {
  dir.Write("A.DIZ", "first\r\n");
  dir.Write("B.DIZ", "second\r\n");
  std::string pkzip = Quote(std::string(QUELT_BIN_DIR) + "/pkzip");
  // Whether the two runs collide depends on timing, so one round would prove little. The archive
  // is removed at the start of each, so that both runs may find none and try to create it.
  for (int round = 0; round < 40; ++round) {
    fs::remove(dir.path() / "NEW.ZIP");
    int status = 0;
    // $! is the process started last, the one adding B.DIZ, and %1 is the first job, adding A.DIZ.
    // Waiting for them separately gives both exit codes, and "0 0" means that neither run failed.
    std::string out = Capture("cd " + Quote(dir.path().string()) + " && { " + pkzip + " -a NEW.ZIP A.DIZ & " + pkzip +
                                  " -a NEW.ZIP B.DIZ & wait $!; b=$?; wait %1; a=$?; echo \"$a $b\"; }",
                              &status, true);
    ASSERT_NE(out.find("0 0\n"), std::string::npos) << round << ": " << out;
    // Either run may come first, so the order is left open. An update lost to the other run would
    // leave one of these two entries missing.
    EXPECT_EQ(EntryBytes(dir.path() / "NEW.ZIP", "A.DIZ"), "first\r\n") << round;
    EXPECT_EQ(EntryBytes(dir.path() / "NEW.ZIP", "B.DIZ"), "second\r\n") << round;
  }
}

// Under a limit on its memory the archiver still ends with one line naming
// the archive and the reason, exit code 1, and the archive as it was.
TEST_F(PkzipArchiverTest, OutOfMemoryEndsInOneLineAndLeavesTheArchiveUntouched) {
#ifdef QUELT_SANITIZED
  // The address sanitizer reserves terabytes of shadow memory at start, so
  // the archiver cannot even begin under a limit on its address space.
  GTEST_SKIP() << "a limit on the address space leaves the sanitizer no room for its shadow memory";
#endif
  auto archive = MakeZipArchive(dir, "MEM.ZIP");
  Bytes before = ReadBytes(archive);
  // A file to add that does not fit the limit.
  ASSERT_EQ(::truncate(dir.Write("BIG.BIN", "").c_str(), 300 << 20), 0);
  int status = 0;
  // ulimit -v counts in KiB, so the limit is about 195 MiB, less than the 300 MiB file to add. It
  // is set in the command's own shell and does not bind the test program.
  std::string out = Capture("cd " + Quote(dir.path().string()) + " && ulimit -v 200000 && " +
                                Quote(std::string(QUELT_BIN_DIR) + "/pkzip") + " -a MEM.ZIP BIG.BIN",
                            &status, true);
  EXPECT_EQ(status, 1) << out;
  // Compares the whole output, so a second line or a stray library message fails the test as well.
  EXPECT_EQ(out, "pkzip: MEM.ZIP cannot be updated: there is not enough memory; it was left unchanged.\n");
  EXPECT_EQ(ReadBytes(archive), before);
}

TEST_F(PkzipArchiverTest, AnEndRecordClaimingAHugeDirectoryIsRefusedWithoutLoadingIt) {
#ifdef QUELT_SANITIZED
  // The address sanitizer reserves terabytes of shadow memory at start, so
  // the archiver cannot even begin under a limit on its address space.
  GTEST_SKIP() << "a limit on the address space leaves the sanitizer no room for its shadow memory";
#endif
  // 4.5 GiB of hole, then an end record whose directory would be nearly
  // 4 GiB of it.
  auto archive = dir.path() / "HOLE.ZIP";
  constexpr std::uint64_t kSize = 4608ull << 20;
  EndRecord end;
  end.entries = end.entries_on_disk = 3;
  end.directory_size = 0xF0000000;
  // The directory claims 0xF0000000 bytes, which is 3840 MiB. Taking that and 512 MiB from the
  // 4608 MiB leaves an offset of 256 MiB less the 22 bytes of the end record, which fits 32 bits.
  // The claimed range thus lies wholly inside the file, and the size of the file alone does not
  // contradict it.
  end.directory_offset = static_cast<std::uint32_t>(kSize - kEndRecordSize - end.directory_size - (512u << 20));
  Bytes e = EndRecordBytes(end);
  {
    std::FILE* f = std::fopen(archive.c_str(), "wb");
    // Puts the end record in the last 22 bytes, which makes the file exactly kSize long;
    // everything in front is a hole.
    std::fseek(f, static_cast<long>(kSize - kEndRecordSize), SEEK_SET);
    std::fwrite(e.data(), 1, e.size(), f);
    std::fclose(f);
  }
  int status = 0;
  // About 195 MiB of address space against a claimed directory of 3840 MiB: an archiver that
  // loaded it before judging it would run out of memory and give a different message.
  std::string out = Capture("cd " + Quote(dir.path().string()) + " && ulimit -v 200000 && " +
                                Quote(std::string(QUELT_BIN_DIR) + "/pkzip") + " -a HOLE.ZIP FILE_ID.DIZ",
                            &status, true);
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("HOLE.ZIP is truncated or damaged"), std::string::npos) << out;
  EXPECT_EQ(fs::file_size(archive), kSize);
}

// With FILE_ID.DIZ as the first entry 7-Zip would read the old archive
// after an append, so the archive is written anew and renamed over: what
// the old file's owner, group, mode and access time were, the new one has.
TEST_F(PkzipArchiverTest, ARewrittenArchiveKeepsOwnerModeAndAccessTimeAndAHardLinkedOneIsRefused) {
  dir.Write("first/FILE_ID.DIZ", "old description\r\n");
  dir.Write("first/README.TXT", "read me\r\n");
  auto archive = dir.path() / "FIRST.ZIP";
  // zip stores the files in the order given, which makes FILE_ID.DIZ the first entry.
  ASSERT_EQ(std::system(("cd " + Quote((dir.path() / "first").string()) + " && zip -q -X " + Quote(archive.string()) +
                         " FILE_ID.DIZ README.TXT")
                            .c_str()),
            0);
  ::chmod(archive.c_str(), 0640);
  if (::geteuid() == 0) {
    ASSERT_EQ(::chown(archive.c_str(), 65534, 65534), 0);
  }
  auto linked = dir.path() / "LINKED.ZIP";
  // A copy is a file of its own, so the link made next raises the count of LINKED.ZIP to 2 and
  // leaves FIRST.ZIP with one name.
  fs::copy_file(archive, linked);
  ASSERT_EQ(::link(linked.c_str(), (dir.path() / "OTHER.ZIP").c_str()), 0);
  Bytes linked_before = ReadBytes(linked);
  PkzipRun refused = Add(linked);
  EXPECT_EQ(refused.status, 1);
  // Renaming a new file over one name would part it from the other, so the rewrite is refused and
  // the message gives the number of links.
  EXPECT_NE(refused.output.find("LINKED.ZIP has 2 hard links"), std::string::npos) << refused.output;
  EXPECT_EQ(ReadBytes(linked), linked_before);

  // A moment well in the past, so an access time set by the update itself could not pass for the
  // old one. It is set after the copy above, which reads the archive and might move it.
  struct timespec times[2] = {{1700000000, 0}, {1700000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, archive.c_str(), times, 0), 0);
  struct stat before {};
  ::stat(archive.c_str(), &before);

  PkzipRun run = Add(archive);
  ASSERT_EQ(run.status, 0) << run.output;
  struct stat after {};
  ::stat(archive.c_str(), &after);
  // A file renamed over the old one has another inode. This confirms that the rewrite took place,
  // without which the comparisons of owner, mode and time below would say nothing about it.
  EXPECT_NE(after.st_ino, before.st_ino) << "not rewritten";
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  // The status was taken right after the run, before the readers below open the archive and
  // possibly change its access time.
  EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);
  EXPECT_EQ(Names(archive), (std::vector<std::string>{"README.TXT", "FILE_ID.DIZ"}));
  EXPECT_EQ(EntryBytes(archive, "FILE_ID.DIZ"), kDescription);
  std::string seven_zip = Capture("7z t " + Quote(archive.string()), nullptr, true);
  EXPECT_EQ(seven_zip.find("WARNING"), std::string::npos) << seven_zip;
  ExpectEveryReaderReads(archive);
  // Nothing but the archives and the description in the directory.
  for (auto& e : fs::directory_iterator(dir.path())) EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

}  // namespace
}  // namespace quelt::pkzip
