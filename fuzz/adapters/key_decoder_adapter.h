#pragma once
// The key decoder as the fuzzer drives it: bytes fed in pieces at one time,
// the complete events drained after each piece, then, with nothing more to
// read, the clock moved on past the decoder's wait until every pending
// sequence is given up. The one place to change when the decoder's
// interface changes.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/console/key_decoder.h"

namespace quelt::fuzz {

inline constexpr std::uint64_t kStartMs = 1000;

// The events of `pieces`, each fed at kStartMs and drained at once.
inline std::vector<console::Event> DecodePieces(const console::KeyTable& table,
                                                const std::vector<std::string_view>& pieces, bool& settled) {
  console::KeyDecoder decoder(table);
  std::vector<console::Event> events;
  std::size_t bytes = 0;
  for (std::string_view piece : pieces) {
    decoder.Feed(piece, kStartMs);
    bytes += piece.size();
    while (auto e = decoder.Next()) events.push_back(*e);
  }
  // Each give-up settles at least one byte, so this many waits are enough;
  // each is as long as the decoder waits for what is pending (longer for
  // an open mouse report than the escape delay).
  std::uint64_t now = kStartMs;
  for (std::size_t round = 0; round <= bytes && !decoder.idle(); ++round) {
    const std::optional<int> wait = decoder.MsUntilGiveUp(now);
    now += static_cast<std::uint64_t>(wait.value_or(decoder.escape_delay_ms())) + 1;
    decoder.GiveUpIfQuiet(now);
    while (auto e = decoder.Next()) events.push_back(*e);
  }
  settled = decoder.idle();
  return events;
}

}  // namespace quelt::fuzz
