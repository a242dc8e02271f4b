// The key decoder: any chunking of a byte stream gives the same events as the
// stream in one piece, every byte is settled once the escape wait has passed,
// and mouse positions are cells.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "adapters/key_decoder_adapter.h"
#include "fuzz_input.h"
#include "platform/console/key_table.h"

namespace {

using quelt::console::Event;
using quelt::console::KeyTable;

// A real terminal's sequences, so the table lookups are fuzzed too.
const KeyTable& Table() {
  static const KeyTable table = [] {
    KeyTable t = quelt::console::KeyTableOf("xterm-256color");
    // A few of other terminals, some a prefix of another.
    t.push_back({"\x1b[[A", 315});
    t.push_back({"\x1b[11~", 315});
    t.push_back({"\x1bOP", 315});
    return t;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quelt::fuzz::FuzzInput in(data, size);
  // Up to 16 cut points from the end of the input, the stream from the front.
  const int cuts = in.Choose(0, 16);
  std::vector<int> lengths;
  for (int i = 0; i < cuts; ++i) lengths.push_back(in.Choose(0, 40));
  const std::string stream = in.Rest();

  bool whole_settled = false;
  const std::vector<Event> whole = quelt::fuzz::DecodePieces(Table(), {std::string_view(stream)}, whole_settled);
  FUZZ_CHECK(whole_settled);

  std::vector<std::string_view> pieces;
  std::size_t at = 0;
  for (int n : lengths) {
    const std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(n), stream.size() - at);
    pieces.push_back(std::string_view(stream).substr(at, len));
    at += len;
  }
  pieces.push_back(std::string_view(stream).substr(at));
  bool cut_settled = false;
  const std::vector<Event> cut = quelt::fuzz::DecodePieces(Table(), pieces, cut_settled);
  FUZZ_CHECK(cut_settled);
  FUZZ_CHECK(cut == whole);

  // No byte makes more than one event.
  FUZZ_CHECK(whole.size() <= stream.size());
  for (const Event& e : whole) {
    if (e.kind == Event::Kind::Key) {
      FUZZ_CHECK(e.key >= 0 && e.key < 1024);
    } else {
      // Cells count from 1; a wrapped or negative number would put the
      // click somewhere nobody clicked.
      FUZZ_CHECK(e.col >= 1 && e.row >= 1);
    }
  }
  return 0;
}
