// The ZIP records' pure pieces: entry names as they compare, a local
// header read back, a directory record's offset moved where it lives.
#include "pkzip/zip_reading.h"

#include <gtest/gtest.h>

namespace quelt::pkzip {
namespace {

struct NamePair {
  const char* a;
  const char* b;
  bool same;
};

TEST(SameEntryNameTest, ComparesNamesAsTheyExtract) {
  for (const NamePair& p :
       {NamePair{"FILE_ID.DIZ", "file_id.diz", true}, NamePair{"./FILE_ID.DIZ", "FILE_ID.DIZ", true},
        NamePair{"././file_id.diz", "FILE_ID.DIZ", true}, NamePair{".\\FILE_ID.DIZ", "FILE_ID.DIZ", true},
        NamePair{"DIR\\FILE_ID.DIZ", "dir/file_id.diz", true}, NamePair{"DIR/FILE_ID.DIZ", "FILE_ID.DIZ", false},
        NamePair{"../FILE_ID.DIZ", "FILE_ID.DIZ", false}, NamePair{".FILE_ID.DIZ", "FILE_ID.DIZ", false},
        NamePair{"FILE_ID.DIZ ", "FILE_ID.DIZ", false},
        // Bytes above ASCII are compared as they are.
        NamePair{"\x81.DIZ", "\x9A.DIZ", false}, NamePair{"\x81.DIZ", "\x81.diz", true}}) {
    EXPECT_EQ(SameEntryName(p.a, p.b), p.same) << p.a << " / " << p.b;
    EXPECT_EQ(SameEntryName(p.b, p.a), p.same) << p.b << " / " << p.a;
  }
}

TEST(LocalHeaderTest, ReadsBackWhatItWrites) {
  for (std::uint64_t size : {std::uint64_t{0}, std::uint64_t{1234}, std::uint64_t{5} << 30}) {
    EntryFields e;
    e.name = "FILE_ID.DIZ";
    e.method = 8;
    e.dos_time = 0x6B3A;
    e.dos_date = 0x5A21;
    e.crc = 0xDEADBEEF;
    e.size = size;
    e.compressed_size = size / 2;
    Bytes h = LocalHeaderBytes(e);
    auto v = ParseLocalHeader(h);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->length, h.size());
    EXPECT_EQ(LocalHeaderBytes(v->fields), h) << size;
    EXPECT_EQ(v->fields.size, size);
    EXPECT_EQ(v->fields.compressed_size, size / 2);
    EXPECT_FALSE(ParseLocalHeader(ByteView(h).first(h.size() - 1)));
  }
}

TEST(LocalHeaderOffsetTest, MovesTheOffsetWhereTheRecordKeepsIt) {
  EntryFields e;
  e.name = "A.TXT";
  e.size = e.compressed_size = 10;
  e.local_header_offset = 5000;
  Bytes plain = CentralRecordBytes(e);
  auto moved = WithLocalHeaderOffset(plain, 1000);
  ASSERT_TRUE(moved);
  EXPECT_EQ(ParseCentralRecord(*moved)->local_header_offset, 1000u);
  EXPECT_FALSE(WithLocalHeaderOffset(plain, 5ull << 30)) << "a 32-bit field can't hold it";

  // Beyond 4 GiB the offset is in the Zip64 extra field, after the sizes
  // that are there too.
  e.size = e.compressed_size = 6ull << 30;
  e.local_header_offset = 7ull << 30;
  Bytes big = CentralRecordBytes(e);
  ASSERT_EQ(ParseCentralRecord(big)->local_header_offset, 7ull << 30);
  moved = WithLocalHeaderOffset(big, 3000);
  ASSERT_TRUE(moved);
  auto r = ParseCentralRecord(*moved);
  EXPECT_EQ(r->local_header_offset, 3000u);
  EXPECT_EQ(r->compressed_size, 6ull << 30);
  EXPECT_EQ(moved->size(), big.size());
}

}  // namespace
}  // namespace quelt::pkzip
