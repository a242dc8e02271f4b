#pragma once
// Positions on the screen and in a text (columns, rows, line numbers) are
// ints counted from 1, as the screens name them, and widths and counts are
// ints beside them; strings and vectors count in size_t from 0. The two meet
// here, so that no other code casts between them.
#include <cstddef>
#include <iterator>
#include <limits>

namespace quelt {

// The index of a position counted from 1.
constexpr std::size_t IndexOf(int position) { return static_cast<std::size_t>(position - 1); }
// An index counted from 0, held as an int.
constexpr std::size_t Offset(int zero_based) { return static_cast<std::size_t>(zero_based); }
// A width, height or count as a size; a negative one is empty.
constexpr std::size_t SizeOf(int count) { return count > 0 ? static_cast<std::size_t>(count) : 0; }
// A size as an int count, saturating (no text or list here comes near it).
constexpr int CountOf(std::size_t size) {
  return size > static_cast<std::size_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                          : static_cast<int>(size);
}
template <class Container>
constexpr int CountOf(const Container& c) {
  return CountOf(std::size(c));
}

}  // namespace quelt
