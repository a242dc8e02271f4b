// Rewrites on a file system that shares blocks: on a btrfs loop image, each
// layout the stand-in archiver rewrites (FILE_ID.DIZ as the first entry; a
// directory beyond readers' 64 KiB of sight; a comment that hides the end
// record from libarchive), each archive of 1 GiB made by zip, against
// `cp --reflink=never` of the same archive in the same run. Prints the
// medians and their ratios. Beside each, what reading the archive's local
// headers alone costs on the same fresh clone: a process that reads each
// header as any check of them must (a hint to the kernel for all of them,
// then one read each), which bounds how cheap a rewrite that checks every
// entry can be on this device. Needs root, mkfs.btrfs and loop devices;
// says which is missing and does nothing otherwise.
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
#include "support/btrfs_image.h"
#include "support/noise_files.h"
#include "support/timed_spawn.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

fs::path WorkDir() {
  const char* t = std::getenv("TMPDIR");
  return fs::path(t != nullptr ? t : "/tmp") / ("quelt-clone-bench-" + std::to_string(::getpid()));
}
fs::path BinDir() { return fs::read_symlink("/proc/self/exe").parent_path(); }
fs::path Mount() { return WorkDir() / "mnt"; }

double Spawn(const fs::path& cwd, std::vector<std::string> args) {
  return quelt::bench::TimedSpawn(cwd, std::move(args));
}

struct Layout {
  std::string name;
  fs::path archive;
};
std::vector<Layout> layouts;
std::map<std::string, std::vector<double>> rewrite_seconds, copy_seconds, header_seconds;

// The peer that reads the local headers of an archive of fewer than 65,535
// entries and below 4 GiB, as zip makes them here: each header's fixed part
// and name. 0 when each starts as a local header does.
int ReadLocalHeaders(const char* path) {
  using namespace quelt::pkzip;
  const int fd = ::open(path, O_RDONLY);
  const off_t size = fd < 0 ? -1 : ::lseek(fd, 0, SEEK_END);
  if (size < 22) return 1;
  // The end record: the last whose comment reaches exactly to the end.
  Bytes tail(static_cast<std::size_t>(std::min<off_t>(size, 65535 + 22))), directory;
  const off_t tail_at = size - static_cast<off_t>(tail.size());
  if (::pread(fd, tail.data(), tail.size(), tail_at) != static_cast<ssize_t>(tail.size())) return 1;
  std::size_t end = tail.size() - 22;
  while (end > 0 && (Get32(tail, end) != 0x06054b50 || end + 22 + Get16(tail, end + 20) != tail.size())) --end;
  if (Get32(tail, end) != 0x06054b50) return 1;
  directory.resize(Get32(tail, end + 12));
  if (::pread(fd, directory.data(), directory.size(), Get32(tail, end + 16)) != static_cast<ssize_t>(directory.size()))
    return 1;
  std::vector<std::pair<off_t, std::size_t>> headers;
  for (std::size_t at = 0; at + 46 <= directory.size();
       at += 46 + Get16(directory, at + 28) + Get16(directory, at + 30) + Get16(directory, at + 32))
    headers.emplace_back(Get32(directory, at + 42), 30 + Get16(directory, at + 28));
  for (auto [offset, length] : headers) ::posix_fadvise(fd, offset, static_cast<off_t>(length), POSIX_FADV_WILLNEED);
  Bytes header(std::size_t{64} * 1024);
  for (auto [offset, length] : headers)
    if (::pread(fd, header.data(), length, offset) != static_cast<ssize_t>(length) || Get32(header, 0) != 0x04034b50)
      return 1;
  return ::close(fd);
}

void MakeArchives() {
  const fs::path src = Mount() / "src";
  std::FILE* d = std::fopen((Mount() / "FILE_ID.DIZ").c_str(), "wb");
  std::fputs("A description\r\n", d);
  std::fclose(d);
  fs::create_directories(src);
  fs::copy_file(Mount() / "FILE_ID.DIZ", src / "FILE_ID.DIZ");
  quelt::bench::WriteNoiseFiles(src / "big", 64, 16 << 20, 88172645463325252ull + 64);
  quelt::bench::WriteNoiseFiles(src / "many", 4096, 256 << 10, 88172645463325252ull + 4096);
  const std::string first = (Mount() / "FIRST.ZIP").string(), many = (Mount() / "MANY.ZIP").string(),
                    comment = (Mount() / "COMMENT.ZIP").string();
  Spawn(src, {"zip", "-q", "-0", "-X", first, "FILE_ID.DIZ"});
  Spawn(src, {"zip", "-q", "-0", "-X", "-r", first, "big"});
  Spawn(src, {"zip", "-q", "-0", "-X", "-r", many, "many"});
  Spawn(src, {"zip", "-q", "-0", "-X", "-r", comment, "big"});
  // A comment of 20,000 bytes, past the 16 KiB libarchive looks in.
  Spawn(src, {"sh", "-c", "head -c 20000 /dev/zero | tr '\\0' c | zip -q -z " + comment});
  fs::remove_all(src);
  layouts = {{"FILE_ID.DIZ first", first}, {"directory out of sight", many}, {"comment hides the end", comment}};
  ::sync();
}

void BM_Rewrite(benchmark::State& state, const Layout& l) {
  const std::string pkzip = (BinDir() / "pkzip").string();
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const fs::path pristine = l.archive.string() + ".pristine";
  fs::copy_file(l.archive, pristine);
  for (auto _ : state) {
    // Each run gets the layout again (FILE_ID.DIZ first is last after a
    // run); the copy, a clone itself, is not timed.
    Spawn(Mount(), {"cp", "--reflink=always", pristine.string(), l.archive.string()});
    ::sync();
    double s = Spawn(Mount(), {pkzip, "-a", l.archive.string(), "FILE_ID.DIZ"});
    state.SetIterationTime(s);
    rewrite_seconds[l.name].push_back(s);
    // The headers alone, on a clone as fresh as the one just rewritten.
    Spawn(Mount(), {"cp", "--reflink=always", pristine.string(), l.archive.string()});
    ::sync();
    header_seconds[l.name].push_back(Spawn(Mount(), {self, "--read-local-headers", l.archive.string()}));
  }
  fs::remove(pristine);
}

void BM_CopyWithoutReflink(benchmark::State& state, const Layout& l) {
  const std::string copy = (Mount() / "COPY.ZIP").string();
  for (auto _ : state) {
    double s = Spawn(Mount(), {"cp", "--reflink=never", l.archive.string(), copy});
    state.SetIterationTime(s);
    copy_seconds[l.name].push_back(s);
    fs::remove(copy);
    ::sync();
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--read-local-headers") return ReadLocalHeaders(argv[2]);
  benchmark::Initialize(&argc, argv);
  fs::create_directories(WorkDir());
  int rc = 0;
  {
    quelt::testing::BtrfsImage btrfs(WorkDir(), 8192);
    if (!btrfs.mounted()) {
      std::printf("skipped: no btrfs to measure on: %s\n", btrfs.why_not().c_str());
    } else {
      MakeArchives();
      for (const Layout& l : layouts) {
        benchmark::RegisterBenchmark(("Rewrite/" + l.name).c_str(), BM_Rewrite, l)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
        benchmark::RegisterBenchmark(("CpReflinkNever/" + l.name).c_str(), BM_CopyWithoutReflink, l)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(5);
      }
      benchmark::RunSpecifiedBenchmarks();
      std::printf("\n");
      for (const Layout& l : layouts) {
        double r = Median(rewrite_seconds[l.name]), c = Median(copy_seconds[l.name]);
        const double h = Median(header_seconds[l.name]);
        std::printf(
            "btrfs, %-24s rewrite %7.1f ms, cp --reflink=never %7.1f ms: %.3fx (goal: 0.05x); "
            "its local headers alone %6.1f ms: %.3fx\n",
            l.name.c_str(), r * 1e3, c * 1e3, c > 0 ? r / c : 0, h * 1e3, c > 0 ? h / c : 0);
      }
    }
  }
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
  return rc;
}
