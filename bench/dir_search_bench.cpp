// Directory search over a large directory of mixed long and 8.3 names,
// against `ls -la` of the same directory in the same run.
//
//   build/bin/dir_search_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/dos/dos.h"

namespace {

namespace fs = std::filesystem;

// One directory per size, made once: half 8.3 names, half long names that
// all share their first six characters (the hardest case for numbering), a
// few with blanks and lower-case twins.
std::map<int, fs::path> made;

const fs::path& Directory(int files) {
  auto it = made.find(files);
  if (it != made.end()) return it->second;
  std::string tmpl = (fs::temp_directory_path() / "quelt-bench-XXXXXX").string();
  fs::path root = ::mkdtemp(tmpl.data());
  fs::path dir = root / "files";
  fs::create_directories(dir);
  for (int i = 0; i < files; ++i) {
    char name[64];
    if (i % 2 == 0)
      std::snprintf(name, sizeof name, "F%07d.ZIP", i);
    else if (i % 10 == 1)
      std::snprintf(name, sizeof name, "f%07d.zip", i - 1);  // a lower-case twin of an 8.3 name
    else
      std::snprintf(name, sizeof name, "long archive name number %d.zip", i);
    std::ofstream(dir / name) << "x";
  }
  return made.emplace(files, root).first->second;
}

// A fresh layer each time: the directory is read and named from scratch.
void BM_FindAllCold(benchmark::State& state) {
  const int files = static_cast<int>(state.range(0));
  const fs::path& root = Directory(files);
  std::size_t found = 0;
  for (auto _ : state) {
    quelt::dos::Dos dos(root.string());
    quelt::dos::DirectorySearch search;
    found = 0;
    for (auto e = dos.finder.FindFirst("C:\\FILES\\*.*", quelt::dos::kAnyAttribute, search); e;
         e = dos.finder.FindNext(search))
      ++found;
    benchmark::DoNotOptimize(found);
  }
  if (found != static_cast<std::size_t>(files) + 2) state.SkipWithError("wrong number of entries");
  state.SetComplexityN(files);
}
BENCHMARK(BM_FindAllCold)
    ->Arg(2500)
    ->Arg(5000)
    ->Arg(10000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oNLogN)
    ->UseRealTime();

// Only the ZIP names of the same directory, named from scratch.
void BM_FindZipCold(benchmark::State& state) {
  const fs::path& root = Directory(20000);
  for (auto _ : state) {
    quelt::dos::Dos dos(root.string());
    quelt::dos::DirectorySearch search;
    benchmark::DoNotOptimize(dos.finder.FindFirst("C:\\FILES\\*.ZIP", 0, search));
  }
}
BENCHMARK(BM_FindZipCold)->Unit(benchmark::kMillisecond)->UseRealTime();

// `ls -la` of the same directory, output thrown away.
void BM_LsLa(benchmark::State& state) {
  const fs::path& root = Directory(static_cast<int>(state.range(0)));
  std::string command = "ls -la '" + (root / "files").string() + "' > /dev/null";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("ls failed");
}
// Wall time counts here: the work is in the child.
BENCHMARK(BM_LsLa)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The directories made for the run.
  for (const auto& [files, root] : made) {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  return 0;
}
