#include "platform/zip/signature_scan.h"

#include <algorithm>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace quelt::zip {
namespace {

struct Signature {
  std::uint8_t s0, s1, s2, s3;
  bool At(const std::uint8_t* p) const { return p[0] == s0 && p[1] == s1 && p[2] == s2 && p[3] == s3; }
};

// The places from `i` down to 0, one by one.
void ScanBytes(const std::uint8_t* p, std::size_t i, Signature s, std::vector<std::uint32_t>& out) {
  while (i > 0) {
    --i;
    if (s.At(p + i)) out.push_back(static_cast<std::uint32_t>(i));
  }
}

// The places of a group, given as bits of `mask` from `from` on, the last first.
inline void Put(unsigned mask, std::size_t from, std::vector<std::uint32_t>& out) {
  while (mask != 0) {
    const auto bit = static_cast<unsigned>(31 - __builtin_clz(mask));
    mask &= ~(1u << bit);
    out.push_back(static_cast<std::uint32_t>(from + bit));
  }
}

#if defined(__SSE2__)
// Sixteen places at a time: the byte at each place and the three after it
// are compared with the signature's four at once. The last load of a group
// below `i` reads up to p[i + 2], which the caller guarantees is there.
void Scan16(const std::uint8_t* p, std::size_t i, Signature s, std::vector<std::uint32_t>& out) {
  const __m128i v0 = _mm_set1_epi8(static_cast<char>(s.s0)), v1 = _mm_set1_epi8(static_cast<char>(s.s1)),
                v2 = _mm_set1_epi8(static_cast<char>(s.s2)), v3 = _mm_set1_epi8(static_cast<char>(s.s3));
  auto load = [p](std::size_t at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
  for (; i >= 16; i -= 16) {
    const std::size_t from = i - 16;
    const __m128i m =
        _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(load(from), v0), _mm_cmpeq_epi8(load(from + 1), v1)),
                      _mm_and_si128(_mm_cmpeq_epi8(load(from + 2), v2), _mm_cmpeq_epi8(load(from + 3), v3)));
    Put(static_cast<unsigned>(_mm_movemask_epi8(m)), from, out);
  }
  ScanBytes(p, i, s, out);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUELT_SCAN32 1
// The 32 places from `from` on, on processors that have AVX2.
__attribute__((target("avx2"))) inline void Group32(const std::uint8_t* p, std::size_t from, __m256i v0, __m256i v1,
                                                    __m256i v2, __m256i v3, std::vector<std::uint32_t>& out) {
  // The loads written out: a lambda would not be compiled for AVX2.
  const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + from)),
                b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + from + 1)),
                b2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + from + 2)),
                b3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + from + 3));
  const __m256i m = _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(b0, v0), _mm256_cmpeq_epi8(b1, v1)),
                                     _mm256_and_si256(_mm256_cmpeq_epi8(b2, v2), _mm256_cmpeq_epi8(b3, v3)));
  Put(static_cast<unsigned>(_mm256_movemask_epi8(m)), from, out);
}

// The same as Scan16, thirty-two places at a time, on processors that have
// AVX2.
__attribute__((target("avx2"))) void Scan32(const std::uint8_t* p, std::size_t i, Signature s,
                                            std::vector<std::uint32_t>& out) {
  const __m256i v0 = _mm256_set1_epi8(static_cast<char>(s.s0)), v1 = _mm256_set1_epi8(static_cast<char>(s.s1)),
                v2 = _mm256_set1_epi8(static_cast<char>(s.s2)), v3 = _mm256_set1_epi8(static_cast<char>(s.s3));
  for (; i >= 128; i -= 128) {
    // Most stretches hold no place whose first and third bytes are the
    // signature's (zeros, names, other records' signatures): 128 places are
    // ruled out by those two alone, with two loads each 32.
    const std::uint8_t* q = p + i - 128;
    __m256i any = _mm256_setzero_si256();
    for (std::size_t k = 0; k < 128; k += 32)
      any = _mm256_or_si256(
          any,
          _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + k)), v0),
                           _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(q + k + 2)), v2)));
    if (_mm256_testz_si256(any, any)) continue;
    // The last group first: places are listed from the last.
    for (std::size_t k = 4; k-- > 0;) Group32(p, i - 128 + 32 * k, v0, v1, v2, v3, out);
  }
  for (; i >= 32; i -= 32) Group32(p, i - 32, v0, v1, v2, v3, out);
  ScanBytes(p, i, s, out);
}
#endif
#endif

}  // namespace

void SignaturesBack(ByteView b, std::size_t before, std::uint32_t signature, std::vector<std::uint32_t>& places) {
  places.clear();
  if (b.size() < 4) return;
  const Signature s{static_cast<std::uint8_t>(signature), static_cast<std::uint8_t>(signature >> 8),
                    static_cast<std::uint8_t>(signature >> 16), static_cast<std::uint8_t>(signature >> 24)};
  // Places from here down to 0 are looked at; each has its four bytes in `b`.
  const std::size_t i = std::min(before, b.size() - 3);
#if defined(QUELT_SCAN32)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2) {
    Scan32(b.data(), i, s, places);
    return;
  }
#endif
#if defined(__SSE2__)
  Scan16(b.data(), i, s, places);
#else
  ScanBytes(b.data(), i, s, places);
#endif
}

}  // namespace quelt::zip
