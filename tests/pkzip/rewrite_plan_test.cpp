// What a rewrite writes where: the kept bytes at their old offsets modulo
// 4096 when the new description takes the place of the first entry, and a
// file that every reader reads as the new archive.
#include "pkzip/rewrite_plan.h"

#include <gtest/gtest.h>

#include "pkzip/zip_fixture.h"

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;

// The new file as the plan makes it from the old one.
Bytes Apply(const RewritePlan& plan, const Bytes& old) {
  Bytes out(plan.size, 0);
  for (const CopyRange& r : plan.kept)
    std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(r.from), r.length,
                out.begin() + static_cast<std::ptrdiff_t>(r.to));
  for (const auto& p : plan.written)
    std::copy(p.bytes.begin(), p.bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(p.at));
  return out;
}

TEST(RewritePlan, KeptBytesStayAtTheirOffsetsModuloTheBlockAndEveryReaderReadsTheNewArchive) {
  quelt::testing::TempDir dir;
  std::string noise;
  unsigned x = 7;
  for (int i = 0; i < 50000; ++i) noise.push_back(static_cast<char>((x = x * 1103515245 + 12345) >> 16));
  dir.Write("src/FILE_ID.DIZ", "the old description\r\n");
  dir.Write("src/README.TXT", "read me\r\n");
  dir.Write("src/DATA.BIN", noise);
  // The description first (7-Zip's case), last, or not there at all.
  const std::vector<std::string> orders{"FILE_ID.DIZ README.TXT DATA.BIN", "README.TXT DATA.BIN FILE_ID.DIZ",
                                        "README.TXT DATA.BIN"};
  for (const std::string& order : orders) {
    auto archive = dir.path() / "R.ZIP";
    std::filesystem::remove(archive);
    std::system(
        ("cd " + Quote((dir.path() / "src").string()) + " && zip -q -X " + Quote(archive.string()) + " " + order)
            .c_str());
    const Bytes old = ReadBytes(archive);
    FoundArchive found = FindArchiveEnd(old.size(), Over(old));
    ASSERT_TRUE(found.archive) << order;
    const std::string text = "the new description\r\n";
    Result<RewritePlan> planned =
        PlanRewrite(*found.archive, found.append_at,
                    {MakeEntry("FILE_ID.DIZ", ToBytes(text), DosStamp{0x5821, 0x6000})}, Over(old));
    ASSERT_TRUE(planned) << planned.error();
    const RewritePlan& plan = *planned;
    ASSERT_FALSE(plan.kept.empty());
    for (const CopyRange& r : plan.kept) EXPECT_EQ(r.to % kCloneBlock, r.from % kCloneBlock) << order;
    const bool replaces = order.find("FILE_ID.DIZ") != std::string::npos;
    EXPECT_EQ(plan.tail.replaced.size(), replaces ? 1u : 0u) << order;
    WriteBytes(archive, Apply(plan, old));
    for (Reader r : kReaders) {
      EXPECT_NE(ReaderView(r, archive), "error") << ReaderName(r) << ", " << order;
    }
    EXPECT_EQ(Capture("unzip -p " + Quote(archive.string()) + " FILE_ID.DIZ"), text) << order;
    EXPECT_EQ(Capture("bsdtar -xOf " + Quote(archive.string()) + " FILE_ID.DIZ"), text) << order;
    EXPECT_EQ(Capture("unzip -p " + Quote(archive.string()) + " DATA.BIN"), noise) << order;
    EXPECT_EQ(Capture("unzip -Z1 " + Quote(archive.string()) + " | sort | tr '\\n' ' '"),
              "DATA.BIN FILE_ID.DIZ README.TXT ")
        << order;
  }
}

}  // namespace
}  // namespace quelt::pkzip
