// Failures of the disk under the built archiver that it must report, never
// taking them for success: each flush failed in turn (strace injects EIO),
// and a write past the file size limit (ulimit -f).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "pkzip/zip_fixture.h"
#include "support/file_checks.h"

namespace quelt::pkzip {
namespace {

using namespace quelt::pkzip::testing;
namespace fs = std::filesystem;
using quelt::testing::Names;

// How the run meets the archive: a new one is made; one is appended to; one
// is written anew beside itself (its first entry replaced) and renamed over.
struct Path {
  const char* name;
  int entries;  // -1: no archive yet
  int diz_at;
};
const Path kPaths[] = {{"new archive", -1, -1}, {"append", 20, 10}, {"rewrite", 20, 0}};

class WriteFailuresTest : public ::testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    dir.Write("FILE_ID.DIZ", "The new description\r\n");
    archive = dir.path() / "TEST.ZIP";
    Reset();
  }
  void Reset() {
    fs::remove(archive);
    if (GetParam().entries >= 0) {
      ASSERT_EQ(MakeNumberedArchive(archive, GetParam().entries, GetParam().diz_at, 0), 0);
    }
    before = fs::exists(archive) ? ReadBytes(archive) : Bytes{};
  }
  // The run under strace: `options` chooses what is traced and injected;
  // the trace goes to `trace`.
  PkzipRun Traced(const std::string& options, const fs::path& trace) {
    PkzipRun run;
    run.output = Capture("cd " + Quote(dir.path().string()) + " && " + kNoLeakCheck + "strace -f -qq -o " +
                             Quote(trace.string()) + " " + options + " " +
                             Quote(std::string(QUELT_BIN_DIR) + "/pkzip") + " -a TEST.ZIP FILE_ID.DIZ",
                         &run.status, true);
    return run;
  }
  quelt::testing::TempDir dir;
  fs::path archive;
  Bytes before;
};

// How many calls of `call` a trace holds.
int CallsIn(const fs::path& trace, const std::string& call) {
  std::ifstream in(trace);
  int n = 0;
  for (std::string line; std::getline(in, line);) n += line.find(" " + call + "(") != std::string::npos;
  return n;
}

TEST_P(WriteFailuresTest, EveryFailedFlushIsReportedAndNeverTakenForSuccess) {
  const fs::path trace = dir.path() / "trace";
  for (const std::string call : {"fsync", "fdatasync"}) {
    PkzipRun clean = Traced("-e trace=" + call, trace);
    ASSERT_EQ(clean.status, 0) << clean.output;
    const int calls = CallsIn(trace, call);
    if (call == "fsync") {
      // The file before its rename or link, its directory after.
      EXPECT_EQ(calls, GetParam().diz_at == 10 ? 0 : 2) << GetParam().name;
    }
    for (int when = 1; when <= calls; ++when) {
      Reset();
      const std::string what = std::string(GetParam().name) + ", " + call + " " + std::to_string(when);
      PkzipRun run =
          Traced("-e trace=" + call + " -e inject=" + call + ":error=EIO:when=" + std::to_string(when), trace);
      EXPECT_EQ(run.status, 1) << what << ": " << run.output;
      EXPECT_NE(run.output.find("Input/output error"), std::string::npos) << what << ": " << run.output;
      EXPECT_EQ(run.output.find("done."), std::string::npos) << what << ": " << run.output;
      EXPECT_NE(run.output.find("pkzip: TEST.ZIP "), std::string::npos) << what << ": " << run.output;
    }
  }
}

TEST_P(WriteFailuresTest, AWritePastTheFileSizeLimitIsReportedAndTheArchiveStays) {
  // 200 KB that do not deflate: a new archive of it is past a 100 KiB limit
  // too.
  Bytes noise(200 * 1000);
  std::uint32_t x = 2463534242u;
  for (auto& b : noise) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    b = static_cast<std::uint8_t>(x);
  }
  if (GetParam().entries >= 0) {
    WriteBytes(dir.path() / "NOISE.BIN", noise);
    ASSERT_EQ(RunPkzip(dir.path(), {"-a", "TEST.ZIP", "NOISE.BIN"}).status, 0);
    fs::remove(dir.path() / "NOISE.BIN");
    ASSERT_GT(fs::file_size(archive), 200u * 1000);
    before = ReadBytes(archive);
  } else {
    WriteBytes(dir.path() / "FILE_ID.DIZ", noise);
  }
  const std::set<std::string> names = Names(dir.path());
  int status = 0;
  std::string out = Capture("cd " + Quote(dir.path().string()) + " && ulimit -f 100 && exec " +
                                Quote(std::string(QUELT_BIN_DIR) + "/pkzip") + " -a TEST.ZIP FILE_ID.DIZ",
                            &status, true);
  EXPECT_EQ(status, 1) << out;
  const std::string says =
      GetParam().diz_at == 0 ? "could not be rewritten: File too large" : "could not be written: File too large";
  EXPECT_NE(out.find("pkzip: TEST.ZIP " + says), std::string::npos) << out;
  if (GetParam().entries >= 0) {
    EXPECT_EQ(ReadBytes(archive), before);
  }
  EXPECT_EQ(Names(dir.path()), names);
}

INSTANTIATE_TEST_SUITE_P(Paths, WriteFailuresTest, ::testing::ValuesIn(kPaths),
                         [](const ::testing::TestParamInfo<Path>& i) {
                           std::string n = i.param.name;
                           n.erase(std::remove(n.begin(), n.end(), ' '), n.end());
                           return n;
                         });

}  // namespace
}  // namespace quelt::pkzip
