// Adding FILE_ID.DIZ to a 1 GiB archive of 1,024 entries: the stand-in
// archiver, which appends the entry and a new central directory and flushes
// them, against Info-ZIP's zip, which copies the whole archive. Both run as
// processes on the same archive in the same run. Then the three layouts the
// stand-in rewrites beside the archive and renames over it: FILE_ID.DIZ as
// the first entry (7-Zip would read the old archive after an append),
// 4,096 entries of 256 KiB (a directory beyond readers' 64 KiB of sight),
// and an Info-ZIP archive of 2,000 entries of 64 KiB made by zip (its
// directory too lies beyond readers' sight). The peers in the same run: the
// least an append can cost (a process that writes 1 KiB at a file's end and
// flushes it once), started as this program and as a lean program without
// the C++ runtime to load (pkzip_minimum_append), and a durable
// copy-and-rename of each rewritten archive over itself (copy_file_range
// into a new file, flush, rename over the archive, flush of the directory,
// close of the replaced archive). Each rewrite alternates with
// its copy, run for run, so that both meet the same state of the disk and
// its cache. Prints the medians and their ratios, the bytes each appending
// run wrote and the peak memory of both, then deletes the archives.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pkzip/zip_reading.h"
#include "support/noise_files.h"
#include "support/timed_spawn.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace quelt::pkzip;

constexpr int kEntries = 1024;
constexpr std::size_t kEntrySize = 1 << 20;

fs::path WorkDir() {
  const char* t = std::getenv("TMPDIR");
  return fs::path(t != nullptr ? t : "/tmp") / ("quelt-pkzip-bench-" + std::to_string(::getpid()));
}
fs::path BinDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// `entries` stored entries of `entry_size` bytes of noise each, after a
// small FILE_ID.DIZ when `description_first`.
void MakeArchive(const fs::path& path, int entries = kEntries, std::size_t entry_size = kEntrySize,
                 bool description_first = false) {
  FILE* f = std::fopen(path.c_str(), "wb");
  Bytes data(entry_size), directory;
  std::uint64_t x = 88172645463325252ull, offset = 0;
  if (description_first) {
    EntryFields e;
    e.name = "FILE_ID.DIZ";
    Bytes diz(200, 'd');
    e.crc = static_cast<std::uint32_t>(crc32(0, diz.data(), static_cast<uInt>(diz.size())));
    e.size = e.compressed_size = diz.size();
    Bytes header = LocalHeaderBytes(e), record = CentralRecordBytes(e);
    std::fwrite(header.data(), 1, header.size(), f);
    std::fwrite(diz.data(), 1, diz.size(), f);
    directory.insert(directory.end(), record.begin(), record.end());
    offset += header.size() + diz.size();
  }
  for (int i = 0; i < entries; ++i) {
    quelt::bench::FillNoise(data.data(), data.size(), x);
    EntryFields e;
    char name[32];
    std::snprintf(name, sizeof name, "DATA/FILE%04d.BIN", i);
    e.name = name;
    e.crc = static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    e.size = e.compressed_size = data.size();
    e.local_header_offset = offset;
    Bytes header = LocalHeaderBytes(e), record = CentralRecordBytes(e);
    std::fwrite(header.data(), 1, header.size(), f);
    std::fwrite(data.data(), 1, data.size(), f);
    directory.insert(directory.end(), record.begin(), record.end());
    offset += header.size() + data.size();
  }
  EndRecord end;
  end.entries = end.entries_on_disk = static_cast<std::uint16_t>(entries + description_first);
  end.directory_size = static_cast<std::uint32_t>(directory.size());
  end.directory_offset = static_cast<std::uint32_t>(offset);
  Bytes end_bytes = EndRecordBytes(end);
  std::fwrite(directory.data(), 1, directory.size(), f);
  std::fwrite(end_bytes.data(), 1, end_bytes.size(), f);
  std::fclose(f);
}

struct Run {
  double seconds = 0;
};

// Runs a program in `cwd` and waits for it: its wall time.
Run Spawn(const fs::path& cwd, std::vector<std::string> args) {
  return Run{quelt::bench::TimedSpawn(cwd, std::move(args))};
}

// Peak memory of one more run, measured by GNU time: a child's own rusage
// would count the memory of this process it was forked from.
long PeakKiB(const fs::path& cwd, std::vector<std::string> args) {
  fs::path out = WorkDir() / "peak.txt";
  args.insert(args.begin(), {"/usr/bin/time", "-f", "%M", "-o", out.string()});
  Spawn(cwd, args);
  long kib = 0;
  if (std::FILE* f = std::fopen(out.c_str(), "r")) {
    if (std::fscanf(f, "%ld", &kib) != 1) kib = 0;
    std::fclose(f);
  }
  return kib;
}

struct Results {
  std::vector<double> seconds;
  long peak_kib = 0;
  std::uint64_t bytes_written = 0;
} stand_in, zip, first_rewrite, many_rewrite, infozip_rewrite, minimum, lean_minimum, first_copy, many_copy,
    infozip_copy;

fs::path Archive() { return WorkDir() / "BIG.ZIP"; }
fs::path ZipCopy() { return WorkDir() / "COPY.ZIP"; }
fs::path FirstPristine() { return WorkDir() / "FIRST0.ZIP"; }
fs::path First() { return WorkDir() / "FIRST.ZIP"; }
fs::path Many() { return WorkDir() / "MANY.ZIP"; }
fs::path InfoZip() { return WorkDir() / "INFOZIP.ZIP"; }
fs::path Scratch() { return WorkDir() / "SCRATCH.BIN"; }

// 2,000 files of 64 KiB of noise, stored by zip.
void MakeInfoZipArchive() {
  fs::path src = WorkDir() / "infozip";
  quelt::bench::WriteNoiseFiles(src, 2000, 64 << 10, 2463534242ull);
  Spawn(src, {"zip", "-q", "-0", "-r", InfoZip().string(), "."});
  fs::remove_all(src);
}

// The peers, run as this program with a switch, so that they start as a
// process as the archiver does.
int MinimumAppend(const char* path) {
  int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT, 0600);
  std::vector<char> kib(1024, 'x');
  if (fd < 0 || ::write(fd, kib.data(), kib.size()) != 1024 || ::fdatasync(fd) != 0) return 1;
  return ::close(fd);
}

int DurableCopy(const char* from, const char* to) {
  int in = ::open(from, O_RDONLY);
  std::string temp = std::string(to) + ".tmp";
  int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (in < 0 || out < 0) return 1;
  for (;;) {
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
    if (n < 0) return 1;
    if (n == 0) break;
  }
  if (::fdatasync(out) != 0 || ::rename(temp.c_str(), to) != 0) return 1;
  int dir = ::open(fs::path(to).parent_path().c_str(), O_RDONLY | O_DIRECTORY);
  if (dir < 0 || ::fsync(dir) != 0) return 1;
  ::close(dir);
  ::close(in);
  return ::close(out);
}

void Prepare() {
  fs::create_directories(WorkDir());
  std::FILE* d = std::fopen((WorkDir() / "FILE_ID.DIZ").c_str(), "wb");
  for (int i = 0; i < 10; ++i) std::fprintf(d, "Line %d of a description, forty-five chars\r\n", i);
  std::fclose(d);
  MakeArchive(Archive());
  fs::copy_file(Archive(), ZipCopy());
  MakeArchive(FirstPristine(), kEntries, kEntrySize, true);
  MakeArchive(Many(), 4096, kEntrySize / 4);
  MakeInfoZipArchive();
  std::FILE* scratch = std::fopen(Scratch().c_str(), "wb");
  std::fclose(scratch);
  // Both start with their archive in the page cache and on the disk.
  ::sync();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Each append alternates with its two peers, run for run.
void BM_StandInAppends(benchmark::State& state) {
  const std::string pkzip = (BinDir() / "pkzip").string();
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string lean = (BinDir() / "pkzip_minimum_append").string();
  for (auto _ : state) {
    std::uint64_t before = fs::file_size(Archive());
    Run r = Spawn(WorkDir(), {pkzip, "-a", Archive().string(), "FILE_ID.DIZ"});
    state.SetIterationTime(r.seconds);
    stand_in.seconds.push_back(r.seconds);
    stand_in.bytes_written = fs::file_size(Archive()) - before;
    minimum.seconds.push_back(Spawn(WorkDir(), {self, "--minimum-append", Scratch().string()}).seconds);
    lean_minimum.seconds.push_back(Spawn(WorkDir(), {lean, Scratch().string()}).seconds);
  }
  stand_in.peak_kib = PeakKiB(WorkDir(), {pkzip, "-a", Archive().string(), "FILE_ID.DIZ"});
  state.counters["bytes_written"] = static_cast<double>(stand_in.bytes_written);
  state.counters["peak_KiB"] = static_cast<double>(stand_in.peak_kib);
  state.counters["minimum_ms"] = Median(minimum.seconds) * 1e3;
  state.counters["lean_minimum_ms"] = Median(lean_minimum.seconds) * 1e3;
}

void BM_InfoZipCopies(benchmark::State& state) {
  for (auto _ : state) {
    Run r = Spawn(WorkDir(), {"zip", "-q", ZipCopy().string(), "FILE_ID.DIZ"});
    state.SetIterationTime(r.seconds);
    zip.seconds.push_back(r.seconds);
  }
  zip.peak_kib = PeakKiB(WorkDir(), {"zip", "-q", ZipCopy().string(), "FILE_ID.DIZ"});
  state.counters["peak_KiB"] = static_cast<double>(zip.peak_kib);
}

// One rewrite by the stand-in, then one durable copy-and-rename of the same
// archive over itself, and so on: the time of the rewrite is the
// iteration's, both go to their results. The copy replaces the archive as
// the rewrite does, so both pay for the file system letting the replaced
// 1 GiB go (its blocks and its cached pages), which a copy to a fresh name
// would not. `fresh` gives the stand-in its archive again (from `pristine`)
// before each rewrite, untimed, and does the same before each copy, so that
// the copy too starts right after 1 GiB was copied and synced: the disk is
// slow for a while after that.
void RewriteAgainstCopy(benchmark::State& state, const fs::path& archive, const fs::path& pristine, bool fresh,
                        Results& rewrite, Results& copy) {
  const std::string pkzip = (BinDir() / "pkzip").string();
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  auto refresh = [&] {
    if (!fresh) return;
    fs::copy_file(pristine, archive, fs::copy_options::overwrite_existing);
    ::sync();
  };
  for (auto _ : state) {
    refresh();
    Run r = Spawn(WorkDir(), {pkzip, "-a", archive.string(), "FILE_ID.DIZ"});
    state.SetIterationTime(r.seconds);
    rewrite.seconds.push_back(r.seconds);
    refresh();
    Run c = Spawn(WorkDir(), {self, "--durable-copy", archive.string(), archive.string()});
    copy.seconds.push_back(c.seconds);
  }
}

// Each rewrite gets the archive with FILE_ID.DIZ first again (after one it
// is last).
void BM_RewriteDescriptionFirst(benchmark::State& state) {
  RewriteAgainstCopy(state, First(), FirstPristine(), true, first_rewrite, first_copy);
}
// These stay in their layout after a rewrite: each is rewritten again, and
// copied as it is.
void BM_RewriteManyEntries(benchmark::State& state) {
  RewriteAgainstCopy(state, Many(), Many(), false, many_rewrite, many_copy);
}
void BM_RewriteInfoZip(benchmark::State& state) {
  RewriteAgainstCopy(state, InfoZip(), InfoZip(), false, infozip_rewrite, infozip_copy);
}

BENCHMARK(BM_StandInAppends)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(51);
BENCHMARK(BM_InfoZipCopies)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RewriteDescriptionFirst)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_RewriteManyEntries)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(7);
BENCHMARK(BM_RewriteInfoZip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(15);

// How the last run's bytes divide: the marker that opens an appended tail,
// the entry (its local header, name and data, sizes read from its directory
// record), the central directory, the end record.
struct Written {
  std::uint64_t marker = kTailMarkerSize, entry = 0, directory = 0, end = kEndRecordSize;
};
Written LastTail() {
  std::FILE* f = std::fopen(Archive().c_str(), "rb");
  std::uint64_t size = fs::file_size(Archive());
  Bytes end(kEndRecordSize), last(kCentralRecordSize + 11);
  std::fseek(f, static_cast<long>(size - kEndRecordSize), SEEK_SET);
  std::fread(end.data(), 1, end.size(), f);
  Written w;
  w.directory = Get32(end, 12);
  std::fseek(f, static_cast<long>(size - kEndRecordSize - last.size()), SEEK_SET);
  std::fread(last.data(), 1, last.size(), f);
  std::fclose(f);
  w.entry = kLocalHeaderSize + Get16(last, 28) + Get32(last, 20);
  return w;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--minimum-append") return MinimumAppend(argv[2]);
  if (argc == 4 && std::string(argv[1]) == "--durable-copy") return DurableCopy(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  std::printf("Making a 1 GiB archive of %d entries in %s ...\n", kEntries, WorkDir().c_str());
  Prepare();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  double ours = Median(stand_in.seconds), theirs = Median(zip.seconds);
  std::printf("\nmedian: stand-in %.2f ms, zip %.0f ms, ratio %.0fx (needed: 100x)\n", ours * 1e3, theirs * 1e3,
              ours > 0 ? theirs / ours : 0);
  double first = Median(first_rewrite.seconds), many = Median(many_rewrite.seconds);
  std::printf("median rewrite, FILE_ID.DIZ first: %.0f ms (%.2fx zip's time)\n", first * 1e3,
              theirs > 0 ? first / theirs : 0);
  std::printf("median rewrite, 4,096 entries: %.0f ms (%.2fx zip's time)\n", many * 1e3,
              theirs > 0 ? many / theirs : 0);
  double least = Median(minimum.seconds);
  std::printf("median append %.2f ms against its minimum (1 KiB written, one flush) %.2f ms: %.2fx (goal: 1.5x)\n",
              ours * 1e3, least * 1e3, least > 0 ? ours / least : 0);
  double lean = Median(lean_minimum.seconds);
  std::printf("median append %.2f ms against a lean minimum (the same, without the C++ runtime) %.2f ms: %.2fx\n",
              ours * 1e3, lean * 1e3, lean > 0 ? ours / lean : 0);
  struct {
    const char* what;
    const Results& rewrite;
    const Results& copy;
  } rewrites[] = {{"FILE_ID.DIZ first, 1 GiB", first_rewrite, first_copy},
                  {"4,096 entries, 1 GiB", many_rewrite, many_copy},
                  {"Info-ZIP, 2,000 entries, 128 MiB", infozip_rewrite, infozip_copy}};
  for (const auto& r : rewrites) {
    double a = Median(r.rewrite.seconds), b = Median(r.copy.seconds);
    std::printf("median rewrite, %s: %.0f ms against a durable copy %.0f ms: %.2fx (goal: 1.1x)\n", r.what, a * 1e3,
                b * 1e3, b > 0 ? a / b : 0);
  }
  Written w = LastTail();
  std::printf(
      "stand-in wrote %llu bytes per run: marker %llu + entry %llu + central directory %llu + end record %llu%s\n",
      static_cast<unsigned long long>(stand_in.bytes_written), static_cast<unsigned long long>(w.marker),
      static_cast<unsigned long long>(w.entry), static_cast<unsigned long long>(w.directory),
      static_cast<unsigned long long>(w.end),
      w.marker + w.entry + w.directory + w.end == stand_in.bytes_written ? "" : " (MISMATCH)");
  std::printf("peak memory: stand-in %ld KiB, zip %ld KiB\n", stand_in.peak_kib, zip.peak_kib);
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
  return 0;
}
