#pragma once
// Runs a program in a directory, its output thrown away, and waits for it:
// its wall time, for the benchmarks that measure the archiver and its peers
// as whole programs.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace quelt::bench {

// Whether a failed run ends the benchmark (a peer or the archiver must
// succeed), or its exit status does not matter.
enum class MustSucceed { Yes, No };

// The standard output, and with MustSucceed::No the error stream too, go to
// /dev/null. The wall time in seconds.
inline double TimedSpawn(const std::filesystem::path& cwd, std::vector<std::string> args,
                         MustSucceed must = MustSucceed::Yes) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (must == MustSucceed::No) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) std::abort();
  int status = 0;
  ::waitpid(pid, &status, 0);
  const auto stop = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (must == MustSucceed::Yes && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
    std::fprintf(stderr, "%s failed\n", args[0].c_str());
    std::abort();
  }
  return std::chrono::duration<double>(stop - start).count();
}

}  // namespace quelt::bench
