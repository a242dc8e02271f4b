// Every entry's local header read from the open archive, cached or cold,
// and judged against its directory record.
#include "pkzip/zip_reading.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>

#include "pkzip/entry_checks.h"
#include "pkzip/zip_fixture.h"
#include "platform/io/unique_fd.h"

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;

// An archive of stored entries FILE0000.TXT, FILE0001.TXT, ..., and what is
// done to it.
struct Shape {
  int entries = 3;
  std::size_t data = 100;     // bytes of each entry's data
  std::size_t prefix = 0;     // bytes in front of it, its offsets not shifted (a self-extractor)
  bool reversed = false;      // its directory lists the entries from the last to the first
  std::vector<int> headless;  // entries whose local header lost its signature
  int renamed = -1;           // the entry whose local header names EVIL instead of FILE
  // The last record's local header offset lies 20 bytes before the file's
  // end, in the comment, which ends in a header's signature and 16 bytes.
  bool last_header_cut_by_the_end = false;
};

std::string NameOf(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "FILE%04d.TXT", i % 10000);
  return name;
}

// Where entry `i`'s local header lies in the file.
std::uint64_t HeaderAt(const Shape& s, int i) {
  return s.prefix + static_cast<std::uint64_t>(i) * (kLocalHeaderSize + NameOf(0).size() + s.data);
}

Bytes Build(const Shape& s) {
  Bytes file(s.prefix, 'M'), directory;
  std::vector<Bytes> records;
  for (int i = 0; i < s.entries; ++i) {
    EntryFields e;
    e.name = NameOf(i);
    e.size = e.compressed_size = s.data;
    e.local_header_offset = HeaderAt(s, i) - s.prefix;
    EntryFields local = e;
    if (i == s.renamed) local.name.replace(0, 4, "EVIL");
    Bytes header = LocalHeaderBytes(local);
    if (std::find(s.headless.begin(), s.headless.end(), i) != s.headless.end()) header[0] = 'X';
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), s.data, static_cast<std::uint8_t>('a' + i % 26));
    if (s.last_header_cut_by_the_end && i == s.entries - 1) e.local_header_offset = 0;  // set below
    records.push_back(CentralRecordBytes(e));
  }
  if (s.reversed) std::reverse(records.begin(), records.end());
  for (const Bytes& r : records) directory.insert(directory.end(), r.begin(), r.end());
  EndRecord end;
  end.entries = end.entries_on_disk = static_cast<std::uint16_t>(s.entries);
  end.directory_size = static_cast<std::uint32_t>(directory.size());
  end.directory_offset = static_cast<std::uint32_t>(file.size() - s.prefix);
  if (s.last_header_cut_by_the_end) {
    Bytes cut;
    Put32(cut, kLocalHeaderSignature);
    cut.resize(20, 'c');
    end.comment = cut;
    end.comment_length = 20;
  }
  file.insert(file.end(), directory.begin(), directory.end());
  Bytes end_bytes = EndRecordBytes(end);
  file.insert(file.end(), end_bytes.begin(), end_bytes.end());
  if (s.last_header_cut_by_the_end) {
    // The last record (the first listed when reversed) points at the comment's last 20 bytes.
    const std::size_t record_at =
        file.size() - end_bytes.size() - directory.size() + (s.reversed ? 0 : directory.size() - records.back().size());
    const std::uint32_t offset = static_cast<std::uint32_t>(file.size() - 20 - s.prefix);
    for (int b = 0; b < 4; ++b) file[record_at + 42 + b] = static_cast<std::uint8_t>(offset >> (8 * b));
  }
  return file;
}

struct Case {
  const char* what;
  Shape shape;
  std::string verdict;  // empty: the archive can take the update
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"a whole archive", Shape{}, ""});
  Shape prefixed;
  prefixed.prefix = 5000;
  cases.push_back({"a whole self-extractor", prefixed, ""});
  Shape headless;
  headless.headless = {1};
  cases.push_back(
      {"a header missing", headless,
       "is damaged: the entry FILE0001.TXT has no local header at byte " + std::to_string(HeaderAt(headless, 1))});
  Shape renamed;
  renamed.entries = 200;
  renamed.data = 10;
  renamed.renamed = 57;
  cases.push_back({"a name that differs, among headers sharing a page", renamed,
                   "is damaged: the local header at byte " + std::to_string(HeaderAt(renamed, 57)) +
                       " names EVIL0057.TXT, its directory record FILE0057.TXT"});
  Shape sharing;
  sharing.entries = 200;
  sharing.data = 10;
  cases.push_back({"headers sharing a page", sharing, ""});
  Shape apart;
  apart.entries = 6;
  apart.data = 20000;
  apart.headless = {5};
  cases.push_back(
      {"headers far apart, the last missing", apart,
       "is damaged: the entry FILE0005.TXT has no local header at byte " + std::to_string(HeaderAt(apart, 5))});
  Shape reversed;
  reversed.entries = 5;
  reversed.reversed = true;
  reversed.headless = {0, 3};
  cases.push_back(
      {"a directory out of file order, two headers missing", reversed,
       "is damaged: the entry FILE0003.TXT has no local header at byte " + std::to_string(HeaderAt(reversed, 3))});
  Shape cut;
  cut.last_header_cut_by_the_end = true;
  cases.push_back({"a header cut short by the file's end", cut, ""});  // its verdict depends on the size; below
  return cases;
}

constexpr std::uint64_t kPage = 4096;

// Which pages of the file count as in the page cache; none: the host's own
// reads decide.
struct Residency {
  const char* name;
  std::function<bool(std::uint64_t page)> resident;
};

// Reads as RWF_NOWAIT does where exactly the resident pages are cached: up
// to the first page that is not, EAGAIN when that is the first. The bytes
// come from the file itself.
CachedRead CachedWhere(std::function<bool(std::uint64_t page)> resident) {
  return [resident](int fd, std::uint8_t* into, std::size_t n, std::uint64_t at) -> ssize_t {
    std::size_t can = 0;
    while (can < n && resident((at + can) / kPage))
      can = static_cast<std::size_t>(std::min<std::uint64_t>(n, ((at + can) / kPage + 1) * kPage - at));
    if (can == 0) {
      errno = EAGAIN;
      return -1;
    }
    return ::pread(fd, into, can, static_cast<off_t>(at));
  };
}

void PrintTo(const Residency& r, std::ostream* os) { *os << r.name; }

class LocalHeadersTest : public ::testing::TestWithParam<Residency> {
 protected:
  quelt::testing::TempDir dir;
};

// The headers read as the archiver reads them are the bytes a plain read of
// each span gives, and CheckEntries judges them as it judged those, whatever
// part of the file is cached: pieces wholly cached take no slow read, pieces
// not cached at all take one each, and a piece cached up to a page is read
// on from there.
TEST_P(LocalHeadersTest, ReadsWhatEachSpanHoldsAndTheVerdictIsTheSame) {
  const Residency& residency = GetParam();
  for (Case c : Cases()) {
    const Bytes file = Build(c.shape);
    if (c.shape.last_header_cut_by_the_end)
      c.verdict = "is damaged: the entry " + NameOf(c.shape.entries - 1) + " has no local header at byte " +
                  std::to_string(file.size() - 20);
    const FoundArchive found = FindArchiveEnd(file.size(), Over(file));
    ASSERT_TRUE(found.archive) << c.what << ": " << found.problem;
    const ArchiveLayout& a = *found.archive;
    const auto path = dir.path() / "TEST.ZIP";
    WriteBytes(path, file);
    io::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());

    const LocalHeaders headers = residency.resident ? ReadLocalHeaders(fd.get(), a, CachedWhere(residency.resident))
                                                    : ReadLocalHeaders(fd.get(), a);
    ASSERT_EQ(headers.size(), a.records.size()) << c.what;
    for (std::size_t i = 0; i < a.records.size(); ++i) {
      const LocalHeaderSpan span = LocalHeaderSpanOf(a, a.records[i]);
      Bytes plain(span.length);
      const ssize_t n = ::pread(fd.get(), plain.data(), plain.size(), static_cast<off_t>(span.at));
      plain.resize(static_cast<std::size_t>(std::max<ssize_t>(n, 0)));
      const ByteView read = headers.Of(i);
      ASSERT_TRUE(std::equal(read.begin(), read.end(), plain.begin(), plain.end()))
          << c.what << ": record " << i << " at byte " << span.at;
    }
    const auto verdict = CheckEntries(a, {"FILE_ID.DIZ"}, headers, Over(file));
    EXPECT_EQ(verdict ? "" : verdict.error(), c.verdict) << c.what;
    if (residency.resident && residency.resident(0) && residency.resident(1) && residency.resident(2)) {
      EXPECT_EQ(headers.misses(), 0u) << c.what << ": a cached file took slow reads";
    }
    if (residency.resident && !residency.resident(0) && !residency.resident(1)) {
      EXPECT_EQ(headers.misses(), headers.reads()) << c.what << ": a cold file was read as cached";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    ByCachedPages, LocalHeadersTest,
    ::testing::Values(Residency{"Cached", [](std::uint64_t) { return true; }},
                      Residency{"Cold", [](std::uint64_t) { return false; }},
                      Residency{"EvenPagesCached", [](std::uint64_t page) { return page % 2 == 0; }},
                      Residency{"OddPagesCached", [](std::uint64_t page) { return page % 2 == 1; }},
                      Residency{"OnTheHost", nullptr}),
    [](const ::testing::TestParamInfo<Residency>& p) { return std::string(p.param.name); });

// Headers lying close together take one read call; headers far apart one
// each.
TEST(LocalHeaderReads, HeadersCloseTogetherShareAReadAndFarApartDoNot) {
  quelt::testing::TempDir dir;
  struct Spread {
    const char* what;
    int entries;
    std::size_t data;
    std::size_t reads;
  };
  for (Spread s : {Spread{"200 entries of 10 bytes", 200, 10, 1}, Spread{"6 entries of 20,000 bytes", 6, 20000, 6},
                   Spread{"3,000 entries of 40 bytes (240 KiB of headers)", 3000, 40, 4}}) {
    Shape shape;
    shape.entries = s.entries;
    shape.data = s.data;
    const Bytes file = Build(shape);
    const FoundArchive found = FindArchiveEnd(file.size(), Over(file));
    ASSERT_TRUE(found.archive) << s.what;
    WriteBytes(dir.path() / "TEST.ZIP", file);
    io::UniqueFd fd(::open((dir.path() / "TEST.ZIP").c_str(), O_RDONLY | O_CLOEXEC));
    const LocalHeaders headers = ReadLocalHeaders(fd.get(), *found.archive);
    EXPECT_EQ(headers.reads(), s.reads) << s.what;
    EXPECT_TRUE(CheckEntries(*found.archive, {"FILE_ID.DIZ"}, headers, Over(file))) << s.what;
  }
}

}  // namespace
}  // namespace quelt::pkzip
