// The DOS line reader: whatever the buffer size, the pieces the source hands
// out and the widths asked for, each line is the plain rule's line cut to
// its width, never longer, and lines past the end read empty. A failing
// source call ends the text with its error, never with made-up lines.
#include <cstdint>
#include <string>
#include <vector>

#include "adapters/line_reader_adapter.h"
#include "fuzz_input.h"
#include "reference_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quelt::fuzz::FuzzInput in(data, size);
  const std::size_t buffer_size = static_cast<std::size_t>(in.Choose(1, 300));
  quelt::fuzz::SourcePlan plan;
  const int pieces = in.Choose(0, 4);
  for (int i = 0; i < pieces; ++i) plan.piece_sizes.push_back(static_cast<std::size_t>(in.Choose(0, 20)));
  if (in.Choose(0, 7) == 0) plan.failing_call = in.Choose(0, 30);
  std::vector<std::size_t> widths;
  const int width_count = in.Choose(1, 4);
  for (int i = 0; i < width_count; ++i) widths.push_back(static_cast<std::size_t>(in.Choose(0, 300)));
  const std::string text = in.Rest();

  const std::vector<std::string> want = quelt::fuzz::ReferenceLines(text);
  quelt::dos::LineReader reader = quelt::fuzz::MakeLineReader(text, plan, buffer_size);
  std::string line;
  bool failed = false;
  for (std::size_t i = 0; i < want.size() + 3; ++i) {
    const std::size_t width = widths[i % widths.size()];
    const int result = quelt::fuzz::ReadOneLine(reader, width, line);
    FUZZ_CHECK(line.size() <= width);
    if (result != 0) {
      FUZZ_CHECK(result == plan.error);
      FUZZ_CHECK(plan.failing_call >= 0);
      failed = true;
      continue;
    }
    FUZZ_CHECK(!failed);  // the error stays once it happened
    FUZZ_CHECK(line == quelt::fuzz::ReferenceLine(want, i, width));
  }
  return 0;
}
