// The archiver's end-record search on files made to make it slow, each
// against `cat` of the same file in the same run: both run as processes
// (the archiver refuses each file, as it must, and leaves it as it is), and
// the ratio of the medians is what the search costs over reading the file.
//   zeros+ends      1 MiB of zeros, then 10,000 end records that each claim
//                   the zeros as their directory;
//   records+ends    22,000 central-directory records, then 10,000 end
//                   records whose directories all start at the first;
//   empty-ends      60,000 empty archives' end records and one stray byte;
//   commented-ends  60,000 end records whose comments reach near the end,
//                   then 1,000 NUL bytes and one stray byte;
// each also ten times as large, where starting the programs counts less;
// and a 1-byte file, which shows what starting each program costs. Then the
// search alone, in this process over the bytes in memory: FindArchiveEnd,
// and beside it FindArchiveEndAtEveryPosition, the same rule without the
// search's shortcuts, which shows what they buy.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "pkzip/zip_reading.h"
#include "support/timed_spawn.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace quelt::pkzip;

fs::path WorkDir() {
  const char* t = std::getenv("TMPDIR");
  return fs::path(t != nullptr ? t : "/tmp") / ("quelt-end-search-bench-" + std::to_string(::getpid()));
}
fs::path BinDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

Bytes End(std::uint16_t entries, std::uint32_t size, std::uint32_t offset, std::uint16_t comment = 0) {
  EndRecord e;
  e.entries = e.entries_on_disk = entries;
  e.directory_size = size;
  e.directory_offset = offset;
  Bytes b = EndRecordBytes(e);
  b[20] = static_cast<std::uint8_t>(comment);
  b[21] = static_cast<std::uint8_t>(comment >> 8);
  return b;
}

void Append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }

// The shapes at `scale` times the size above.
std::map<std::string, Bytes> Shapes(int scale) {
  std::map<std::string, Bytes> shapes;
  const std::string x = scale == 1 ? "" : " x" + std::to_string(scale);
  Bytes& a = shapes["zeros+ends" + x];
  a.assign(static_cast<std::size_t>(scale) << 20, 0);
  for (int i = 0; i < 10000 * scale; ++i) Append(a, End(0, static_cast<std::uint32_t>(a.size()), 0));
  Bytes& b = shapes["records+ends" + x];
  EntryFields f;  // a record with an empty name
  const Bytes record = CentralRecordBytes(f);
  for (int i = 0; i < 22000 * scale; ++i) Append(b, record);
  for (int i = 0; i < 10000 * scale; ++i) Append(b, End(1, static_cast<std::uint32_t>(b.size()), 0));
  Bytes& c = shapes["empty-ends" + x];
  for (int i = 0; i < 60000 * scale; ++i) Append(c, End(0, 0, 0));
  c.push_back('x');
  Bytes& d = shapes["commented-ends" + x];
  for (int i = 0; i < 60000 * scale; ++i) {
    // Each comment reaches 500 bytes into the NULs, or as far as it can.
    const std::size_t left = (60000 * static_cast<std::size_t>(scale) - static_cast<std::size_t>(i)) * kEndRecordSize;
    Append(d, End(0, 0, 0, static_cast<std::uint16_t>(std::min<std::size_t>(65535, left - kEndRecordSize + 500))));
  }
  d.resize(d.size() + 1000, 0);
  d.push_back('x');
  return shapes;
}

// Runs a program in `cwd`, its output thrown away, and waits for it: its
// wall time. Its exit status does not matter here.
double Spawn(const fs::path& cwd, std::vector<std::string> args) {
  return quelt::bench::TimedSpawn(cwd, std::move(args), quelt::bench::MustSucceed::No);
}

std::map<std::string, std::vector<double>> search_seconds, cat_seconds;

void BM_Search(benchmark::State& state, const std::string& shape) {
  const std::string pkzip = (BinDir() / "pkzip").string(), file = (WorkDir() / shape).string();
  for (auto _ : state) {
    double s = Spawn(WorkDir(), {pkzip, "-a", file, "FILE_ID.DIZ"});
    state.SetIterationTime(s);
    search_seconds[shape].push_back(s);
  }
}

void BM_Cat(benchmark::State& state, const std::string& shape) {
  const std::string file = (WorkDir() / shape).string();
  for (auto _ : state) {
    double s = Spawn(WorkDir(), {"cat", file});
    state.SetIterationTime(s);
    cat_seconds[shape].push_back(s);
  }
}

// The search over `bytes` in memory, fast or at every position.
void BM_InProcess(benchmark::State& state, const Bytes* bytes, bool every_position) {
  const ReadAt read = [bytes](std::uint64_t offset, std::size_t n) {
    if (offset >= bytes->size()) return Bytes{};
    const auto from = bytes->begin() + static_cast<std::ptrdiff_t>(offset);
    return Bytes(from, from + static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(n, bytes->size() - offset)));
  };
  for (auto _ : state) {
    const FoundArchive f =
        every_position ? FindArchiveEndAtEveryPosition(bytes->size(), read) : FindArchiveEnd(bytes->size(), read);
    benchmark::DoNotOptimize(f.problem.data());
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  fs::create_directories(WorkDir());
  std::FILE* diz = std::fopen((WorkDir() / "FILE_ID.DIZ").c_str(), "wb");
  std::fputs("A description\r\n", diz);
  std::fclose(diz);
  auto shapes = Shapes(1);
  shapes.merge(Shapes(10));
  // What starting the archiver costs: a file it refuses at its first byte.
  shapes["tiny"] = Bytes{'x'};
  for (const auto& [name, bytes] : shapes) {
    std::FILE* f = std::fopen((WorkDir() / name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    // Taken in turns, so a busy moment of the machine falls on both.
    benchmark::RegisterBenchmark(("Cat/" + name).c_str(), BM_Cat, name)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(21);
    benchmark::RegisterBenchmark(("Search/" + name).c_str(), BM_Search, name)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(21);
  }
  for (const auto& [name, bytes] : shapes) {
    benchmark::RegisterBenchmark(("InProcess/" + name).c_str(), BM_InProcess, &bytes, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("EveryPosition/" + name).c_str(), BM_InProcess, &bytes, true)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n%-16s %10s %10s %10s %8s\n", "file", "bytes", "cat ms", "search ms", "ratio");
  for (const auto& [name, bytes] : shapes) {
    double c = Median(cat_seconds[name]), s = Median(search_seconds[name]);
    std::printf("%-16s %10zu %10.2f %10.2f %7.2fx (goal: about 2x)\n", name.c_str(), bytes.size(), c * 1e3, s * 1e3,
                c > 0 ? s / c : 0);
  }
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
  return 0;
}
