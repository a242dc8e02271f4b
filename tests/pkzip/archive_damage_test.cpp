// Truncated and damaged archives, as a files area holds them after failed
// uploads: each is refused and left byte for byte as it was, or updated with
// every byte it had kept and read by Python's zipfile (and a sample by
// unzip) with every old entry. Run in-process through the archiver's
// library; the independent readers judge the results in one batch.
#include <gtest/gtest.h>

#include <algorithm>

#include "pkzip/archive_update.h"
#include "pkzip/zip_fixture.h"

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;
namespace fs = std::filesystem;

class ArchiveDamageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.Write("NEW.DIZ", "The description\r\n");
    std::system(("touch -d '2025-01-02 03:04:06' " + Quote((dir.path() / "NEW.DIZ").string())).c_str());
  }
  // Updates `bytes` written as a file; what it became, and whether the
  // archiver took it.
  struct Outcome {
    bool ok = false;
    Bytes after;
    std::string message;
  };
  Outcome Update(const Bytes& bytes, const std::string& name = "CASE.ZIP") {
    auto path = dir.path() / name;
    WriteBytes(path, bytes);
    ArchiveWriter w;
    UpdateResult r =
        AddToArchive(UpdateRequest{name, path.string(), {{"NEW.DIZ", (dir.path() / "NEW.DIZ").string()}}, {}, {}}, w);
    Outcome o{r.has_value(), ReadBytes(path), LinesOf(r).empty() ? "" : LinesOf(r).back()};
    return o;
  }
  // Every accepted result beside the file it came from, for the readers.
  void Keep(const Bytes& before, const Bytes& after) {
    std::string n = std::to_string(kept++);
    WriteBytes(dir.path() / "judge" / (n + ".old"), before);
    WriteBytes(dir.path() / "judge" / (n + ".new"), after);
  }
  // Python's zipfile on every kept pair: an old file it reads whole must
  // give a new one it reads whole, with every old entry's bytes and the new
  // description. Prints one line per fault.
  std::string JudgeKept() {
    return Capture(
        "python3 -c \"\nimport sys, zipfile, glob\n"
        "def read(p):\n"
        "    try:\n"
        "        with zipfile.ZipFile(p) as z:\n"
        "            if z.testzip() is not None: return None\n"
        "            return {n: z.read(n) for n in z.namelist()}\n"
        "    except Exception: return None\n"
        "for old in sorted(glob.glob(sys.argv[1] + '/*.old')):\n"
        "    o = read(old)\n"
        "    if o is None: continue\n"
        "    n = read(old[:-4] + '.new')\n"
        "    if n is None: print(old, 'new unreadable'); continue\n"
        "    if any(n.get(k) != v for k, v in o.items()): print(old, 'an old entry changed')\n"
        "    if n.get('NEW.DIZ') != b'The description\\\\r\\\\n': print(old, 'no new description')\n"
        "\" " +
            Quote((dir.path() / "judge").string()),
        nullptr, true);
  }
  void Expect(const Bytes& before, const Outcome& o, const std::string& what) {
    if (!o.ok) {
      EXPECT_EQ(o.after, before) << what << ": refused but changed: " << o.message;
      EXPECT_NE(o.message.find("CASE.ZIP"), std::string::npos) << what << ": " << o.message;
      return;
    }
    // Accepted: every byte it had is still there, the update after it.
    ASSERT_GT(o.after.size(), before.size()) << what;
    EXPECT_TRUE(std::equal(before.begin(), before.end(), o.after.begin())) << what << ": a byte of the file changed";
    Keep(before, o.after);
  }

  quelt::testing::TempDir dir;
  int kept = 0;
};

TEST_F(ArchiveDamageTest, ATruncatedUploadThatStoresAnArchiveIsRefusedAtEveryLength) {
  // Info-ZIP stores a .zip member as it is, end record and all.
  dir.Write("src/readme.txt", "hello\n");
  std::string noise;
  unsigned x = 99;
  for (int i = 0; i < 100000; ++i) noise.push_back(static_cast<char>((x = x * 1103515245 + 12345) >> 16));
  dir.Write("src/payload.bin", noise);
  std::string src = Quote((dir.path() / "src").string());
  ASSERT_EQ(
      std::system(("cd " + src + " && zip -q inner.zip readme.txt && zip -q outer.zip inner.zip payload.bin").c_str()),
      0);
  Bytes outer = ReadBytes(dir.path() / "src" / "outer.zip");
  Bytes inner = ReadBytes(dir.path() / "src" / "inner.zip");
  auto inner_at = std::search(outer.begin(), outer.end(), inner.begin(), inner.end());
  ASSERT_NE(inner_at, outer.end());
  const std::size_t inner_end = static_cast<std::size_t>(inner_at - outer.begin()) + inner.size();

  std::vector<std::size_t> lengths;
  for (std::size_t n = 1000; n < outer.size(); n += 1000) lengths.push_back(n);
  for (std::size_t n = inner_end - 30; n <= inner_end + 60; ++n) lengths.push_back(n);
  for (std::size_t n = outer.size() - 25; n < outer.size(); ++n) lengths.push_back(n);
  for (std::size_t n : lengths) {
    Bytes cut(outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(n));
    Outcome o = Update(cut);
    EXPECT_FALSE(o.ok) << n << " bytes: " << o.message;
    EXPECT_EQ(o.after, cut) << n;
    if (n > inner_end) {
      EXPECT_NE(o.message.find("truncated"), std::string::npos) << n << ": " << o.message;
    }
  }
  Outcome whole = Update(outer);
  EXPECT_TRUE(whole.ok) << whole.message;
}

TEST_F(ArchiveDamageTest, EverySingleByteDamageIsRefusedUntouchedOrUpdatedKeepingEveryByte) {
  // A small archive of Info-ZIP's, and the same after an update of this
  // archiver's own, so that damage inside the newest update is tried too.
  auto plain = MakeZipArchive(dir, "PLAIN.ZIP", 4);
  std::system(("echo 'A comment' | zip -q -z " + Quote(plain.string())).c_str());
  auto updated = dir.path() / "UPDATED.ZIP";
  fs::copy_file(plain, updated);
  dir.Write("FILE_ID.DIZ", "An earlier description\r\n");
  ArchiveWriter w;
  ASSERT_TRUE(
      AddToArchive(
          UpdateRequest{"U", updated.string(), {{"FILE_ID.DIZ", (dir.path() / "FILE_ID.DIZ").string()}}, {}, {}}, w)
          .has_value());

  int refused = 0, accepted = 0;
  for (const fs::path& p : {plain, updated}) {
    Bytes good = ReadBytes(p);
    // The data of the stored noise is skipped in part: damage there is like
    // damage anywhere in an entry's data.
    for (std::size_t i = 0; i < good.size(); i += (i > 200 && i < good.size() - 700) ? 7 : 1) {
      for (std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0xFF}}) {
        Bytes bad = good;
        bad[i] ^= flip;
        Outcome o = Update(bad);
        Expect(bad, o, p.filename().string() + " byte " + std::to_string(i) + " ^ " + std::to_string(flip));
        (o.ok ? accepted : refused)++;
      }
    }
  }
  EXPECT_GT(refused + accepted, 2000);
  EXPECT_GT(refused, 100);
  EXPECT_GT(accepted, 100);
  EXPECT_EQ(JudgeKept(), "");
  // unzip on a sample of what was accepted.
  for (int n = 0; n < kept; n += 25) {
    std::string old_path = Quote((dir.path() / "judge" / (std::to_string(n) + ".old")).string());
    std::string new_path = Quote((dir.path() / "judge" / (std::to_string(n) + ".new")).string());
    int old_status = 0, new_status = 0;
    Capture("unzip -tqq " + old_path, &old_status);
    Capture("unzip -tqq " + new_path, &new_status);
    if (old_status == 0) {
      EXPECT_EQ(new_status, 0) << n;
    }
  }
}

TEST_F(ArchiveDamageTest, TransferPaddingIsAcceptedAndKept) {
  Bytes good = ReadBytes(MakeZipArchive(dir, "P.ZIP"));
  struct Padding {
    std::uint8_t byte;
    std::size_t to_block;  // padded up to a multiple of this, plus whole blocks
    std::size_t more_blocks;
  };
  for (Padding pad : {Padding{0x1A, 128, 0}, Padding{0x1A, 1024, 1}, Padding{0x00, 128, 1}, Padding{0x00, 1024, 0}}) {
    Bytes padded = good;
    padded.resize((good.size() / pad.to_block + 1 + pad.more_blocks) * pad.to_block, pad.byte);
    Outcome o = Update(padded, "PADDED.ZIP");
    ASSERT_TRUE(o.ok) << o.message;
    EXPECT_TRUE(std::equal(padded.begin(), padded.end(), o.after.begin())) << "the padding was not kept";
    auto path = dir.path() / "PADDED.ZIP";
    for (Reader r : kReaders) EXPECT_NE(ReaderView(r, path), "error") << ReaderName(r) << " padding " << int(pad.byte);
    EXPECT_EQ(Capture("unzip -p " + Quote(path.string()) + " NEW.DIZ"), "The description\r\n");
  }
  // More than a transfer leaves is somebody's data.
  Bytes long_run = good;
  long_run.resize(good.size() + 5000, 0x1A);
  Outcome o = Update(long_run);
  EXPECT_FALSE(o.ok);
  EXPECT_EQ(o.after, long_run);
}

}  // namespace
}  // namespace quelt::pkzip
