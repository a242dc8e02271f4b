// The key decoder over a flood of bytes that are no keys: two megabytes of
// a control sequence that never ends, and of a terminal reply (OSC) that
// does, each fed in the 512-byte reads the terminal input makes. The time
// per byte stays flat however long the flood is.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/console/key_decoder.h"

namespace {

using namespace quelt;

constexpr std::size_t kRead = 512;

void FeedInReads(console::KeyDecoder& d, const std::string& bytes) {
  for (std::size_t at = 0; at < bytes.size(); at += kRead) {
    d.Feed(std::string_view(bytes).substr(at, kRead), 0);
    while (auto e = d.Next()) benchmark::DoNotOptimize(*e);
  }
}

void BM_EndlessSequence(benchmark::State& state) {
  const std::string flood = "\x1b[" + std::string(static_cast<std::size_t>(state.range(0)), ';');
  for (auto _ : state) {
    console::KeyDecoder d;
    FeedInReads(d, flood);
    if (d.buffered() > kRead) state.SkipWithError("the sequence was kept");
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EndlessSequence)->Arg(64 << 10)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

void BM_LongReply(benchmark::State& state) {
  const std::string reply = "\x1b]11;" + std::string(static_cast<std::size_t>(state.range(0)), 'f') + "\x1b\\x";
  for (auto _ : state) {
    console::KeyDecoder d;
    FeedInReads(d, reply);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LongReply)->Arg(64 << 10)->Arg(2 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
