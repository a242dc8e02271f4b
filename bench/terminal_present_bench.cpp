// What showing the video memory costs on a terminal: a whole new screen, and
// a highlight move of a few cells, with the bytes each sends. The terminal is
// a pseudo-terminal drained by a thread.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/console/terminal_console.h"

namespace {

using quelt::console::Cell;
using quelt::console::Console;

class DrainedPty {
 public:
  DrainedPty() {
    winsize ws{25, 80, 0, 0};
    openpty(&master_, &slave_, nullptr, nullptr, &ws);
    reader_ = std::thread([this] {
      char buf[65536];
      while (!stop_) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, 5) > 0) {
          ssize_t n = read(master_, buf, sizeof buf);
          if (n > 0) bytes_ += static_cast<std::size_t>(n);
        }
      }
    });
  }
  ~DrainedPty() {
    stop_ = true;
    reader_.join();
    close(master_);
    close(slave_);
  }
  int slave() const { return slave_; }
  // Bytes read so far, once the terminal has been quiet for a moment.
  std::size_t Settled() {
    std::size_t last = bytes_;
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      if (bytes_ == last) return last;
      last = bytes_;
    }
  }

 private:
  int master_ = -1, slave_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> bytes_{0};
};

std::unique_ptr<Console> Open(DrainedPty& pty) {
  auto opened = quelt::console::OpenTerminalConsole({pty.slave(), pty.slave(), "xterm-256color"});
  return opened ? std::move(opened).value() : nullptr;
}

void BM_WholeScreen(benchmark::State& state) {
  DrainedPty pty;
  auto console = Open(pty);
  int frame = 0;
  std::size_t sent = 0;
  for (auto _ : state) {
    ++frame;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c)
        console->video().at(c, r) = Cell{static_cast<std::uint8_t>(176 + (r + c + frame) % 3),
                                         static_cast<std::uint8_t>((r * 16 + c + frame) % 128)};
    console->PollEvent(0);
  }
  sent = pty.Settled();
  state.counters["bytes_per_screen"] = benchmark::Counter(static_cast<double>(sent) / static_cast<double>(frame));
}
BENCHMARK(BM_WholeScreen)->Unit(benchmark::kMicrosecond);

// The main menu's highlight moving one row: two rows of 24 cells change
// colour and the 34-character message is rewritten.
void BM_HighlightMove(benchmark::State& state) {
  DrainedPty pty;
  auto console = Open(pty);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) console->video().at(c, r) = Cell{178, 7};
  console->PollEvent(0);
  const std::size_t before = pty.Settled();
  int moves = 0;
  for (auto _ : state) {
    const int from = 10 + moves % 2, to = 10 + (moves + 1) % 2;
    for (int c = 28; c <= 51; ++c) {
      console->video().at(c, from).attr = 18;
      console->video().at(c, to).attr = 127;
    }
    const char* message = (moves % 2) ? " Start QUELT Version 1.02 Program " : "  Display Instructions for QUELT  ";
    for (int i = 0; message[i]; ++i) console->video().at(23 + i, 20).ch = static_cast<std::uint8_t>(message[i]);
    ++moves;
    console->PollEvent(0);
  }
  const std::size_t sent = pty.Settled() - before;
  state.counters["bytes_per_move"] = benchmark::Counter(static_cast<double>(sent) / static_cast<double>(moves));
}
BENCHMARK(BM_HighlightMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
