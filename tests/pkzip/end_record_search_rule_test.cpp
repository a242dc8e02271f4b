// The fast end-record search passes over end records that cannot end the
// file once an archive followed by somebody's data has been found; its
// answer must be the one of looking at every position. Held against that
// plain search over files made to sit on the rule's edges: an archive whose
// comment holds another archive and somebody's data after it, then padding
// of about the longest a transfer leaves, an interrupted update's tail,
// more data, all shifted across the search's blocks.
#include <gtest/gtest.h>

#include <random>

#include "pkzip/zip_fixture.h"
#include "pkzip/zip_reading.h"

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;

// The shape of one file, front to back.
struct Made {
  std::size_t prefix = 0;        // bytes in front of the outer archive (a self-extractor's stub)
  bool inner = true;             // the comment starts with a whole archive
  std::size_t comment_data = 0;  // somebody's data in the comment after it
  std::size_t padding = 0;       // after the comment
  std::uint8_t pad = 0x1A;
  std::size_t tail_cut = 0;  // bytes of an interrupted update's tail after that (0: none)
  std::size_t after = 0;     // somebody's data at the very end
  // Somebody's data holds a marker's first byte here and there, and the
  // archives are zip's (false: neither holds one, so whole blocks may be
  // passed over).
  bool markers_in_data = true;
  friend std::ostream& operator<<(std::ostream& os, const Made& m) {
    return os << "prefix " << m.prefix << ", inner " << m.inner << ", comment data " << m.comment_data << ", padding "
              << m.padding << " of " << int{m.pad} << ", tail cut " << m.tail_cut << ", after " << m.after;
  }
};

// Somebody's data, with end record signatures and (`markers`) a marker's
// first byte here and there.
Bytes Foreign(std::size_t n, bool markers, std::mt19937& random) {
  Bytes b(n);
  for (auto& c : b) {
    c = static_cast<std::uint8_t>(random() % 251 + 1);
    if (!markers && c == kTailMarkerName[0]) c = '.';
  }
  for (std::size_t i = 0; i + 4 <= n; i += 1 + random() % 4000) {
    const auto what = random() % 3;
    if (what == 0) {
      b[i] = 'P';
      b[i + 1] = 'K';
      b[i + 2] = 5;
      b[i + 3] = 6;
    } else if (what == 1 && markers) {
      b[i] = static_cast<std::uint8_t>(kTailMarkerName[0]);
    }
  }
  return b;
}

// An archive of one stored entry none of whose bytes is a marker's first.
Bytes PlainArchive() {
  const Bytes data = ToBytes("edge\r\n");
  EntryFields e;
  e.name = "EDGE.TXT";
  e.size = e.compressed_size = data.size();
  Bytes file = LocalHeaderBytes(e);
  file.insert(file.end(), data.begin(), data.end());
  const Bytes record = CentralRecordBytes(e);
  EndRecord end;
  end.entries = end.entries_on_disk = 1;
  end.directory_size = static_cast<std::uint32_t>(record.size());
  end.directory_offset = static_cast<std::uint32_t>(file.size());
  file.insert(file.end(), record.begin(), record.end());
  const Bytes end_bytes = EndRecordBytes(end);
  file.insert(file.end(), end_bytes.begin(), end_bytes.end());
  return file;
}

Bytes Build(const Made& m, const Bytes& any_zip, std::mt19937& random) {
  static const Bytes plain = PlainArchive();
  const Bytes& zip = m.markers_in_data ? any_zip : plain;
  Bytes file(m.prefix, 'M');
  file.insert(file.end(), zip.begin(), zip.end());
  Bytes comment = m.inner ? zip : Bytes{};
  const Bytes data = Foreign(m.comment_data, m.markers_in_data, random);
  comment.insert(comment.end(), data.begin(), data.end());
  comment.resize(std::min<std::size_t>(comment.size(), kMax16));
  // The archive as zip wrote it has no comment: its end record is its last 22 bytes.
  file[file.size() - 2] = static_cast<std::uint8_t>(comment.size());
  file[file.size() - 1] = static_cast<std::uint8_t>(comment.size() >> 8);
  file.insert(file.end(), comment.begin(), comment.end());
  file.insert(file.end(), m.padding, m.pad);
  if (m.tail_cut > 0) {
    if (auto tail = AppendTail(file, "a description\r\n")) {
      Bytes all = tail->body;
      all.insert(all.end(), tail->end_record.begin(), tail->end_record.end());
      all.resize(std::min(all.size(), m.tail_cut));
      file.insert(file.end(), all.begin(), all.end());
    }
  }
  const Bytes last = Foreign(m.after, m.markers_in_data, random);
  file.insert(file.end(), last.begin(), last.end());
  return file;
}

TEST(EndRecordSearchRule, AnswersAsLookingAtEveryPositionDoes) {
  quelt::testing::TempDir dir;
  const Bytes zip = ReadBytes(MakeZipArchive(dir, "A.ZIP", 20));
  std::mt19937 random(34);
  // Near the edges: the longest comment, the longest padding and one more,
  // and the furthest an end record looks from its place.
  auto near = [&](std::size_t edge, std::size_t spread) {
    return edge - std::min(edge, spread) + random() % (2 * spread + 1);
  };
  const std::size_t longest_data = kMax16 - zip.size();
  std::vector<Made> shapes;
  for (int i = 0; i < 160; ++i) {
    Made m;
    m.prefix = random() % 3 == 0 ? 0 : random() % (3 * FileWindow::kBlock);
    m.inner = random() % 4 != 0;
    m.comment_data = random() % 2 ? std::min(near(longest_data, 40), longest_data) : random() % 3000;
    m.padding = random() % 3 == 0 ? 0 : near(kLongestPadding, 3);
    m.pad = random() % 2 ? 0x1A : 0x00;
    m.tail_cut = random() % 2 ? 1 + random() % 400 : 0;
    m.after = random() % 3 == 0 ? near(64, 64) : 0;
    shapes.push_back(m);
  }
  // On the edge itself: the outer end record on the last bytes of a block or
  // the first, its comment the longest, the padding the longest and one
  // byte either way, the tail's marker then exactly as far as the record's
  // reach; no marker byte in the comment, so that whole blocks may be passed
  // over.
  const Bytes plain = PlainArchive();
  ASSERT_EQ(std::count(plain.begin(), plain.end(), kTailMarkerName[0]), 0);
  const std::size_t record_in_zip = plain.size() - kEndRecordSize;
  for (std::size_t shift : {FileWindow::kBlock - 2, FileWindow::kBlock - 1, FileWindow::kBlock, FileWindow::kBlock + 1})
    for (std::size_t padding : {kLongestPadding - 1, kLongestPadding, kLongestPadding + 1})
      for (std::size_t tail_cut : {std::size_t{0}, std::size_t{1}, std::size_t{40}, std::size_t{200}}) {
        Made m;
        m.prefix = 2 * FileWindow::kBlock + shift - record_in_zip;
        m.comment_data = kMax16 - plain.size();
        m.padding = padding;
        m.tail_cut = tail_cut;
        m.markers_in_data = false;
        shapes.push_back(m);
      }
  int archives = 0, refusals = 0;
  for (const Made& m : shapes) {
    const Bytes file = Build(m, zip, random);
    const std::string fast = Summary(FindArchiveEnd(file.size(), Over(file)));
    const std::string plain = Summary(FindArchiveEndAtEveryPosition(file.size(), Over(file)));
    ASSERT_EQ(fast, plain) << m;
    (fast.rfind("refused", 0) == 0 ? refusals : archives) += 1;
  }
  // Both answers came up often: the files sat on both sides of the rule.
  EXPECT_GT(archives, 20);
  EXPECT_GT(refusals, 20);
}

}  // namespace
}  // namespace quelt::pkzip
