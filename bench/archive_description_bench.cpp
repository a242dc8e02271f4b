// Loading the description an archive holds, as F3 in the editor and
// `quelt --show` load it: a 100,000-entry archive whose FILE_ID.DIZ is its
// last entry, deflated. In the program's own process (the end-record
// search, the directory walked in place, the local headers of the records
// after the last one named FILE_ID.DIZ, the entry inflated), beside
// `unzip -p ARCHIVE FILE_ID.DIZ` and `quelt --show ARCHIVE` as processes.
// The archive is read from the page cache, as right after an upload.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/dos/drive.h"
#include "platform/zip/entry_text.h"
#include "pkzip/zip_reading.h"
#include "support/timed_spawn.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace quelt::pkzip;

constexpr int kEntries = 100000;

// An 8.3 name: a long one would make `quelt --show` spend its time on the
// ~N alias of the directory (a look through all of /tmp), not on the archive.
fs::path WorkDir() {
  const char* t = std::getenv("TMPDIR");
  char name[16];
  std::snprintf(name, sizeof name, "QD%06X", static_cast<unsigned>(::getpid()) & 0xFFFFFFu);
  return fs::path(t != nullptr ? t : "/tmp") / name;
}
fs::path Archive() { return WorkDir() / "MANY.ZIP"; }
// The same entries with FILE_ID.DIZ first: every later entry's local header
// is read, as any of them could name it too.
fs::path ArchiveDescriptionFirst() { return WorkDir() / "FIRST.ZIP"; }
fs::path BinDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }

void Put(std::FILE* f, const Bytes& b) { std::fwrite(b.data(), 1, b.size(), f); }

// Small stored entries, and FILE_ID.DIZ deflated as the last one (or the
// first).
void MakeArchive(const fs::path& path, bool description_first) {
  fs::create_directories(WorkDir());
  std::FILE* f = std::fopen(path.c_str(), "wb");
  Bytes directory;
  std::uint64_t offset = 0;
  for (int i = 0; i <= kEntries; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "DIR%03d/F%06d.TXT", i % 1000, i);
    std::string text = "entry " + std::to_string(i) + "\r\n";
    const bool description = description_first ? i == 0 : i == kEntries;
    NewEntry e = !description ? MakeEntry(name, Bytes(text.begin(), text.end()), DosStamp{})
                              : MakeEntry(
                                    "FILE_ID.DIZ",
                                    [] {
                                      std::string d;
                                      for (int l = 0; l < 10; ++l)
                                        d += "Line " + std::to_string(l) + " of the description\r\n";
                                      return Bytes(d.begin(), d.end());
                                    }(),
                                    DosStamp{});
    e.fields.local_header_offset = offset;
    const Bytes header = LocalHeaderBytes(e.fields), record = CentralRecordBytes(e.fields);
    Put(f, header);
    Put(f, e.data);
    directory.insert(directory.end(), record.begin(), record.end());
    offset += header.size() + e.data.size();
  }
  Put(f, directory);
  Zip64EndRecord z;
  z.entries = z.entries_on_disk = kEntries + 1;
  z.directory_size = directory.size();
  z.directory_offset = offset;
  Put(f, Zip64EndRecordBytes(z));
  Zip64Locator loc;
  loc.end_record_offset = offset + directory.size();
  Put(f, Zip64LocatorBytes(loc));
  EndRecord end;
  end.entries = end.entries_on_disk = kMax16;
  end.directory_size = static_cast<std::uint32_t>(directory.size());
  end.directory_offset = static_cast<std::uint32_t>(offset);
  Put(f, EndRecordBytes(end));
  std::fclose(f);
}

void LoadInProcess(benchmark::State& state, const fs::path& archive) {
  quelt::dos::Drive drive("/");
  const std::string dos_path = *drive.DosPathOf(archive.string());
  for (auto _ : state) {
    auto lines = quelt::zip::ReadArchiveEntryLines(drive, dos_path, std::nullopt, "FILE_ID.DIZ", 10, 45);
    if (!lines || (*lines)[9].empty()) std::abort();
    benchmark::DoNotOptimize(lines);
  }
}
void BM_LoadInProcess(benchmark::State& state) { LoadInProcess(state, Archive()); }
void BM_LoadInProcessDescriptionFirst(benchmark::State& state) { LoadInProcess(state, ArchiveDescriptionFirst()); }

void BM_UnzipP(benchmark::State& state) {
  for (auto _ : state)
    state.SetIterationTime(quelt::bench::TimedSpawn(WorkDir(), {"unzip", "-p", Archive().string(), "FILE_ID.DIZ"}));
}

void BM_QueltShow(benchmark::State& state) {
  const std::string quelt = (BinDir() / "quelt").string();
  for (auto _ : state)
    state.SetIterationTime(quelt::bench::TimedSpawn(WorkDir(), {quelt, "--show", Archive().string()}));
}

BENCHMARK(BM_LoadInProcess)->Unit(benchmark::kMillisecond)->Iterations(51);
BENCHMARK(BM_LoadInProcessDescriptionFirst)->Unit(benchmark::kMillisecond)->Iterations(51);
BENCHMARK(BM_UnzipP)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
BENCHMARK(BM_QueltShow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);

}  // namespace

int main(int argc, char** argv) {
  MakeArchive(Archive(), false);
  MakeArchive(ArchiveDescriptionFirst(), true);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(WorkDir());
  return 0;
}
