// What showing the video memory costs on a terminal: a whole new screen, and
// a highlight move of a few cells, with the bytes each sends and, for the
// move, the least bytes it can take (its floor) and how far above it they
// are. The terminal is a pseudo-terminal drained by a thread.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "platform/console/cp437.h"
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
          // Whether the terminal repeats characters (a letter, then a block,
          // each repeated once and the cursor's place asked): answered as
          // xterm does.
          const std::string_view got(buf, n > 0 ? static_cast<std::size_t>(n) : 0);
          for (std::size_t at = got.find("\x1b[6n"); at != std::string_view::npos; at = got.find("\x1b[6n", at + 1))
            (void)!write(master_, answers_++ == 0 ? "\x1b[5;3R" : "\x1b[5;5R", 6);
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
  int answers_ = 0;
};

// An xterm of its own: not the tmux or screen the benchmark may run in.
std::unique_ptr<Console> Open(DrainedPty& pty) {
  unsetenv("TMUX");
  unsetenv("STY");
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
void Move(quelt::console::VideoMemory& vm, int moves) {
  const int from = 10 + moves % 2, to = 10 + (moves + 1) % 2;
  for (int c = 28; c <= 51; ++c) {
    vm.at(c, from).attr = 18;
    vm.at(c, to).attr = 127;
  }
  const char* message = (moves % 2) ? " Start QUELT Version 1.02 Program " : "  Display Instructions for QUELT  ";
  for (int i = 0; message[i]; ++i) vm.at(23 + i, 20).ch = static_cast<std::uint8_t>(message[i]);
}

// The least an xterm needs for a change: for each run of changed cells on a
// row its address, the colour codes where the colours change (only the
// colours that change, in one code) and each cell's character in UTF-8.
std::size_t Floor(const quelt::console::VideoMemory& before, const quelt::console::VideoMemory& after) {
  std::size_t bytes = 0;
  int pen = -1;
  for (int r = 1; r <= after.rows(); ++r)
    for (int c = 1; c <= after.columns(); ++c) {
      if (after.at(c, r) == before.at(c, r)) continue;
      if (c == 1 || after.at(c - 1, r) == before.at(c - 1, r))
        bytes += ("\x1b[" + std::to_string(r) + ";" + std::to_string(c) + "H").size();
      const int attr = after.at(c, r).attr;
      if (attr != pen) {
        const bool fg = pen < 0 || (attr & 15) != (pen & 15);
        const bool bg = pen < 0 || (attr & 0x70) != (pen & 0x70);
        bytes += 3 + (fg ? 2 : 0) + (bg ? 2 : 0) + (fg && bg ? 1 : 0);  // ESC [ 3x ; 4x m
        pen = attr;
      }
      bytes += quelt::console::Cp437ToUtf8(std::string(1, static_cast<char>(after.at(c, r).ch))).size();
    }
  return bytes;
}

void BM_HighlightMove(benchmark::State& state) {
  DrainedPty pty;
  auto console = Open(pty);
  for (int r = 1; r <= 25; ++r)
    for (int c = 1; c <= 80; ++c) console->video().at(c, r) = Cell{178, 7};
  console->PollEvent(0);
  // The floor of a move once the highlight is on the menu: the second move.
  quelt::console::VideoMemory first = console->video();
  Move(first, 0);
  quelt::console::VideoMemory second = first;
  Move(second, 1);
  const std::size_t floor = Floor(first, second);
  Move(console->video(), 0);
  console->PollEvent(0);
  const std::size_t before = pty.Settled();
  int moves = 1;
  for (auto _ : state) {
    Move(console->video(), moves);
    ++moves;
    console->PollEvent(0);
  }
  const std::size_t sent = pty.Settled() - before;
  const double per_move = static_cast<double>(sent) / static_cast<double>(moves - 1);
  state.counters["bytes_per_move"] = benchmark::Counter(per_move);
  state.counters["floor"] = benchmark::Counter(static_cast<double>(floor));
  state.counters["over_floor"] = benchmark::Counter(per_move / static_cast<double>(floor));
}
BENCHMARK(BM_HighlightMove)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
