// Keystrokes per second through the text area on the headless console, with
// the wrap rule running on nearly every key: letters inserted into a full
// first line without spaces make it 46 long every time, and the cut-off text
// is pushed down through the lines below. The cursor moves right with each
// letter, so every 40 letters Ctrl+PgUp and Right bring it back to column 2
// (those two keys, 5 % of all, move the cursor only).
#include <benchmark/benchmark.h>

#include <string>

#include "program/records/description_lines.h"
#include "platform/console/headless_console.h"
#include "platform/console/key_codes.h"
#include "toolkit/line_store.h"
#include "toolkit/text_area.h"
#include "toolkit/text_area_model.h"

namespace {

using namespace quelt;

constexpr int kKeys = 2000;

describe::DescriptionLines FullText() {
  describe::DescriptionLines lines;
  for (auto& line : lines) line = std::string(45, 'w');
  return lines;
}

// Key i of the script.
int Typed(int i) {
  int in_cycle = i % 42;
  if (in_cycle == 40) return keys::kCtrlPgUp;
  if (in_cycle == 41) return keys::kRight;
  return 'a' + i % 26;
}

// The whole component: key reader, model, reflow and drawing after each key.
void BM_KeystrokesThroughTheTextArea(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    console::HeadlessConsole console;
    toolkit::Toolkit tk(console);
    describe::DescriptionLines lines = FullText();
    toolkit::BoundLines bound(lines);
    console.PushKeys({keys::kRight, keys::kIns});
    for (int i = 0; i < kKeys; ++i) console.PushKey(Typed(i));
    console.PushKey(keys::kF10);
    state.ResumeTiming();
    toolkit::TextArea area(tk, bound, toolkit::Rect{18, 8, 65, 18}, 45, toolkit::TextAreaLook{}, keys::kF10);
    benchmark::DoNotOptimize(area.Run());
    if (lines[0].size() != 45) state.SkipWithError("the first line did not stay full");
  }
  state.SetItemsProcessed(state.iterations() * (kKeys + 3));
}
BENCHMARK(BM_KeystrokesThroughTheTextArea)->Unit(benchmark::kMillisecond);

// The keys on the model alone, without the console or drawing.
void BM_KeystrokesOnTheModel(benchmark::State& state) {
  for (auto _ : state) {
    describe::DescriptionLines lines = FullText();
    toolkit::BoundLines bound(lines);
    toolkit::TextAreaModel model(bound, 45, 9);
    model.Open();
    model.Key(keys::kRight, keys::kF10);
    model.Key(keys::kIns, keys::kF10);
    for (int i = 0; i < kKeys; ++i) model.Key(Typed(i), keys::kF10);
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * (kKeys + 2));
}
BENCHMARK(BM_KeystrokesOnTheModel)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
