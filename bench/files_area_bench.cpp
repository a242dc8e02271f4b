// A files area of 100,000 entries through the DOS services, each measured
// against `ls -la` of the same directory in the same run:
//   - the chooser's list opening on it (read, name, look at each entry, sort,
//     first draw), for several namings, with the time as a share of `ls -la`
//     (x_ls_la) and the heap it needs per listed entry (peak, and held while
//     the list runs);
//   - looking up a name without "~" (QUELT.CFG, not there) in areas of
//     growing size, which must not cost more as the area grows.
//
//   build/bin/files_area_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "describe/dos_directory_source.h"
#include "platform/console/headless_console.h"
#include "platform/console/key_codes.h"
#include "platform/dos/dos.h"
#include "toolkit/dir_list.h"

// Every heap block counted while it lives, to tell what a listing holds.
namespace {
std::atomic<std::size_t> live_bytes{0};
std::atomic<std::size_t> peak_bytes{0};

void* Counted(void* p) {
  if (p == nullptr) throw std::bad_alloc();
  std::size_t now = live_bytes += malloc_usable_size(p);
  std::size_t peak = peak_bytes.load();
  while (now > peak && !peak_bytes.compare_exchange_weak(peak, now)) {
  }
  return p;
}
void Uncounted(void* p) {
  if (p == nullptr) return;
  live_bytes -= malloc_usable_size(p);
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return Counted(std::malloc(n == 0 ? 1 : n)); }
void* operator new[](std::size_t n) { return Counted(std::malloc(n == 0 ? 1 : n)); }
void* operator new(std::size_t n, std::align_val_t a) {
  return Counted(std::aligned_alloc(
      static_cast<std::size_t>(a),
      (n + static_cast<std::size_t>(a) - 1) / static_cast<std::size_t>(a) * static_cast<std::size_t>(a)));
}
void* operator new[](std::size_t n, std::align_val_t a) { return operator new(n, a); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete(void* p, std::align_val_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Uncounted(p); }

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
namespace attr = quelt::toolkit::entry_attr;

constexpr int kAreaFiles = 100000;

enum Naming { kShortNames, kLongNames, kSharedPrefix, kMixed };

std::string NameOf(Naming naming, int i) {
  char name[96];
  switch (naming) {
    case kShortNames: std::snprintf(name, sizeof name, "F%07d.ZIP", i); break;
    case kLongNames: std::snprintf(name, sizeof name, "Sysop Utilities 2024 release %d.zip", i); break;
    // 676 bases that share "UPAA": their aliases meet in one stem once the
    // numbers reach two and three digits.
    case kSharedPrefix:
      std::snprintf(name, sizeof name, "upaa%c%c build %d.zip", 'a' + i % 26, 'a' + i / 26 % 26, i / 676);
      break;
    // Half 8.3 (some with lower-case twins), half long; backups beside them.
    case kMixed:
      if (i % 4 == 0)
        std::snprintf(name, sizeof name, "A%07d.ZIP", i);
      else if (i % 4 == 1)
        std::snprintf(name, sizeof name, "a%07d.zip", i - 1);
      else if (i % 4 == 2)
        std::snprintf(name, sizeof name, "long archive name %d.zip", i);
      else
        std::snprintf(name, sizeof name, "long archive name %d.zip~", i - 1);
      break;
  }
  return name;
}

// One area per naming and size, made once: drive root/FILES, with a few
// subdirectories among the files.
std::map<std::pair<int, int>, fs::path> made;

const fs::path& Area(Naming naming, int files) {
  auto key = std::make_pair(static_cast<int>(naming), files);
  auto it = made.find(key);
  if (it != made.end()) return it->second;
  std::string tmpl = (fs::temp_directory_path() / "quelt-bench-XXXXXX").string();
  fs::path root = ::mkdtemp(tmpl.data());
  fs::create_directories(root / "FILES");
  for (int i = 0; i < files; ++i) {
    int fd = ::open((root / "FILES" / NameOf(naming, i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
  }
  for (const char* sub : {"DOCS", "SRC", "Upload Queue"}) fs::create_directories(root / "FILES" / sub);
  return made.emplace(key, root).first->second;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// One `ls -la` of the directory, output thrown away, in ms.
double LsLaOnceMs(const fs::path& dir) {
  std::string command = "ls -la '" + dir.string() + "' > /dev/null";
  auto start = Clock::now();
  if (std::system(command.c_str()) != 0) return 0;
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median of five.
double LsLaMs(const fs::path& dir) {
  std::vector<double> ms;
  for (int i = 0; i < 5; ++i) ms.push_back(LsLaOnceMs(dir));
  return Median(ms);
}

void Configure(quelt::toolkit::DirList& list) {
  list.SetMask("*.ZIP");
  list.SetAttributes(attr::kAll);
  list.SetWindow(quelt::toolkit::Rect{15, 9, 65, 19}, 3);
  list.SetColours(14, 31, 116, 4);
}

// The chooser's list opening on the area with nothing kept from before: a
// fresh DOS layer each time, so the directory is read and named anew. Each
// opening is followed by one `ls -la`, so both meet the same load.
void BM_ChooserOn100000(benchmark::State& state) {
  const auto naming = static_cast<Naming>(state.range(0));
  const fs::path& root = Area(naming, kAreaFiles);
  const auto old_cwd = fs::current_path();
  quelt::console::HeadlessConsole console;
  quelt::toolkit::Toolkit tk{console};
  std::vector<double> ms, ls_ms;
  double peak_per_entry = 0, held_per_entry = 0, entries = 0;
  auto open_list = [&] {
    const std::size_t before = live_bytes.load();
    peak_bytes = before;
    auto start = Clock::now();
    {
      quelt::dos::Dos dos(root.string());
      dos.current_dir.Change("C:\\FILES");
      quelt::describe::DosDirectorySource source(dos);
      quelt::toolkit::DirList list(tk, source);
      Configure(list);
      list.SortByExtensionThenName(false);
      const std::size_t held = live_bytes.load();
      console.PushKey(quelt::keys::kEsc);
      benchmark::DoNotOptimize(list.Run());
      list.RemoveWindow();
      entries = list.model().count();
      held_per_entry = static_cast<double>(held - before) / entries;
    }
    peak_per_entry = static_cast<double>(peak_bytes.load() - before) / entries;
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  open_list();  // the area's first reading after it was made is no measure
  for (auto _ : state) {
    const double elapsed = open_list();
    ms.push_back(elapsed);
    state.SetIterationTime(elapsed / 1000);
    state.PauseTiming();
    ls_ms.push_back(LsLaOnceMs(root / "FILES"));
    state.ResumeTiming();
  }
  fs::current_path(old_cwd);
  const double ls = Median(ls_ms);
  state.counters["entries"] = entries;
  state.counters["median_ms"] = Median(ms);
  state.counters["ls_la_ms"] = ls;
  state.counters["x_ls_la"] = ls > 0 ? Median(ms) / ls : 0;
  state.counters["peak_B_per_entry"] = peak_per_entry;
  state.counters["held_B_per_entry"] = held_per_entry;
  // Per entry of the directory, listed or not (the mixed area lists 3 in 4).
  state.counters["peak_B_per_dir_entry"] = peak_per_entry * entries / (kAreaFiles + 3);
}
BENCHMARK(BM_ChooserOn100000)
    ->ArgName("naming")
    ->Arg(kShortNames)
    ->Arg(kLongNames)
    ->Arg(kSharedPrefix)
    ->Arg(kMixed)
    ->Iterations(7)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// QUELT.CFG looked up in an area that does not hold it, as the configuration
// search does in the current directory and along PATH, with nothing kept
// from before. Long names, so naming the directory would be dear.
void BM_LookupWithoutTilde(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const fs::path& root = Area(kLongNames, files);
  for (auto _ : state) {
    quelt::dos::Dos dos(root.string());
    benchmark::DoNotOptimize(dos.GetAttributes("C:\\FILES\\QUELT.CFG"));
    benchmark::DoNotOptimize(dos.GetAttributes("C:\\FILES\\file_id.diz"));
  }
  state.counters["files"] = files;
  state.counters["ls_la_ms"] = LsLaMs(root / "FILES");
}
BENCHMARK(BM_LookupWithoutTilde)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [key, root] : made) {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  return 0;
}
