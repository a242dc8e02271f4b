#include "pkzip/signature_scan.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quelt::pkzip {

void SignaturesBack(ByteView b, std::size_t before, std::uint32_t signature, std::vector<std::uint32_t>& places) {
  places.clear();
  if (b.size() < 4) return;
  const std::uint8_t* p = b.data();
  const auto s0 = static_cast<std::uint8_t>(signature), s1 = static_cast<std::uint8_t>(signature >> 8),
             s2 = static_cast<std::uint8_t>(signature >> 16), s3 = static_cast<std::uint8_t>(signature >> 24);
  // Places from here down to 0 are looked at; each has its four bytes in `b`.
  std::size_t i = std::min(before, b.size() - 3);
  // At most one place per byte: written by index, without a check each.
  places.resize(i);
  std::size_t n = 0;
#if defined(__SSE2__)
  // Sixteen places at a time: the byte at each place and the three after
  // it are compared with the signature's four at once. The last load reads
  // up to p[i + 2], inside `b`.
  const __m128i v0 = _mm_set1_epi8(static_cast<char>(s0)), v1 = _mm_set1_epi8(static_cast<char>(s1)),
                v2 = _mm_set1_epi8(static_cast<char>(s2)), v3 = _mm_set1_epi8(static_cast<char>(s3));
  auto load = [p](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  for (; i >= 16; i -= 16) {
    const std::size_t from = i - 16;
    const __m128i m =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(load(from), v0), _mm_cmpeq_epi8(load(from + 1), v1)),
                      _mm_and_si128(_mm_cmpeq_epi8(load(from + 2), v2), _mm_cmpeq_epi8(load(from + 3), v3)));
    for (auto mask = static_cast<unsigned>(_mm_movemask_epi8(m)); mask != 0;) {
      const auto bit = static_cast<unsigned>(31 - __builtin_clz(mask));
      mask &= ~(1u << bit);
      places[n++] = static_cast<std::uint32_t>(from + bit);
    }
  }
#endif
  while (i > 0) {
    --i;
    if (p[i] == s0 && p[i + 1] == s1 && p[i + 2] == s2 && p[i + 3] == s3) places[n++] = static_cast<std::uint32_t>(i);
  }
  places.resize(n);
}

}  // namespace quelt::pkzip
