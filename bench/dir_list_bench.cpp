// The directory list on a directory of 20,000 ZIP files: opening it (read,
// sort, first draw) and moving the highlight by a column.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "describe/dos_directory_source.h"
#include "platform/console/headless_console.h"
#include "platform/dos/dos.h"
#include "platform/console/key_codes.h"
#include "toolkit/dir_list.h"

namespace {

using quelt::toolkit::DirectoryEntry;
namespace attr = quelt::toolkit::entry_attr;

// Shared by the in-memory source and the host directory, so both list the same number of files.
// Below 1,000,000 the six-digit padding holds: 19999 gives F019999.ZIP, still an 8.3 name, and the
// names sort in numeric order.
constexpr int kFiles = 20000;

// A directory held in memory, its entries in a shuffled search order.
class ManyFilesSource : public quelt::toolkit::DirectorySource {
 public:
  // The fixed seed gives the same shuffled order in every run, so timings compare. All entries
  // share one date, time and size; only the name tells them apart.
  ManyFilesSource() {
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%06d.ZIP", i);
      files_.push_back(DirectoryEntry{name, attr::kArchive, 0x5825, 0xA8E0, 123456});
    }
    std::shuffle(files_.begin(), files_.end(), std::mt19937(42));
  }
  // No real matching: "*.*" gets the two dot entries and all files, any other mask gets the files
  // alone. That suits "*.ZIP", as every name ends so. The attribute argument is ignored.
  std::vector<DirectoryEntry> ReadEntries(std::string_view mask, std::uint8_t) override {
    if (mask == "*.*") {
      std::vector<DirectoryEntry> all{{".", attr::kDirectory, 0, 0, 0}, {"..", attr::kDirectory, 0, 0, 0}};
      all.insert(all.end(), files_.begin(), files_.end());
      return all;
    }
    return files_;
  }
  bool Enter(std::string_view) override { return false; }
  std::string CurrentDirectory() override { return "C:\\FILES"; }

 private:
  std::vector<DirectoryEntry> files_;
};

// Order matters: tk is built on console, so console must be declared before it and is destroyed
// after it.
struct Setup {
  quelt::console::HeadlessConsole console;
  quelt::toolkit::Toolkit tk{console};
  ManyFilesSource source;
};

void Configure(quelt::toolkit::DirList& list) {
  list.SetMask("*.ZIP");
  list.SetAttributes(attr::kAll);
  list.SetWindow(quelt::toolkit::Rect{15, 9, 65, 19}, 3);
  list.SetColours(14, 31, 116, 4);
}

void BM_OpenListOf20000Zips(benchmark::State& state) {
  Setup s;
  for (auto _ : state) {
    quelt::toolkit::DirList list(s.tk, s.source);
    Configure(list);
    list.SortByExtensionThenName(false);
    // Queued before Run, which has no user to wait for: the list draws, meets Esc and returns.
    s.console.PushKey(quelt::keys::kEsc);
    benchmark::DoNotOptimize(list.Run());
    list.RemoveWindow();
  }
}
BENCHMARK(BM_OpenListOf20000Zips)->Unit(benchmark::kMillisecond);

void BM_MoveByAColumnIn20000Zips(benchmark::State& state) {
  Setup s;
  quelt::toolkit::DirList list(s.tk, s.source);
  Configure(list);
  list.SortByExtensionThenName(false);
  constexpr int kMoves = 1000;
  for (auto _ : state) {
    // Queueing the 1,001 keys stays out of the measured time.
    state.PauseTiming();
    // 500 moves right, then 500 left, so the highlight heads back and successive iterations cover
    // similar ground in the one list.
    for (int i = 0; i < kMoves; ++i) s.console.PushKey(i < kMoves / 2 ? quelt::keys::kRight : quelt::keys::kLeft);
    s.console.PushKey(quelt::keys::kEsc);
    state.ResumeTiming();
    benchmark::DoNotOptimize(list.Run());
  }
  // Gives a rate per move; the reported time is still that of a whole iteration of 1,000 moves.
  state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_MoveByAColumnIn20000Zips)->Unit(benchmark::kMicrosecond);

// The same on the host: 20,000 empty ZIP files in a temporary directory,
// read through the DOS services (names, aliases, stat of every entry).
class HostDirectory {
 public:
  HostDirectory() {
    // mkdtemp overwrites the X's in place, hence a writable string.
    std::string tmpl = (std::filesystem::temp_directory_path() / "quelt-bench-XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    std::filesystem::create_directories(root_ / "FILES");
    std::vector<int> order(kFiles);
    for (int i = 0; i < kFiles; ++i) order[static_cast<std::size_t>(i)] = i;
    // Files are created out of name order, again with a fixed seed.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int i : order) {
      char name[32];
      std::snprintf(name, sizeof name, "f%06d.zip", i);
      int fd = ::open((root_ / "FILES" / name).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd >= 0) ::close(fd);
    }
    std::filesystem::create_directories(root_ / "FILES" / "SUB");
  }
  ~HostDirectory() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

void BM_OpenListOf20000ZipsOnTheHost(benchmark::State& state) {
  // Declared first, so the tree is deleted only after the lists, source and DOS layer are gone.
  HostDirectory host;
  auto old_cwd = std::filesystem::current_path();
  quelt::dos::Dos dos(host.root().string());
  dos.current_dir.Change("C:\\FILES");
  quelt::describe::DosDirectorySource source(dos);
  Setup s;
  for (auto _ : state) {
    quelt::toolkit::DirList list(s.tk, source);
    Configure(list);
    list.SortByExtensionThenName(false);
    s.console.PushKey(quelt::keys::kEsc);
    benchmark::DoNotOptimize(list.Run());
    list.RemoveWindow();
  }
  // The loop's lists are gone by now, so one more is filled, untimed, to report how many entries
  // were listed.
  quelt::toolkit::DirList listed(s.tk, source);
  Configure(listed);
  listed.SortByExtensionThenName(false);
  state.counters["entries"] = static_cast<double>(listed.model().count());
  std::filesystem::current_path(old_cwd);
}
BENCHMARK(BM_OpenListOf20000ZipsOnTheHost)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
