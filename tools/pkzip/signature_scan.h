#pragma once
// Finding a record's four-byte signature in bytes held in memory, walking
// back from a position: the end-record search looks at every place a
// signature could start, so this is the loop its time goes to. Inline, as
// the search asks for each place found.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "pkzip/zip_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quelt::pkzip {

inline constexpr std::size_t kNoSignature = static_cast<std::size_t>(-1);

// The places before `before` where `signature` (little-endian) starts and
// lies whole inside `b`, the last first.
class SignatureScanBack {
 public:
  SignatureScanBack(ByteView b, std::size_t before, std::uint32_t signature)
      : p_(b.data()),
        next_(b.size() < 4 ? 0 : std::min(before, b.size() - 3)),
        s0_(static_cast<std::uint8_t>(signature)),
        s1_(static_cast<std::uint8_t>(signature >> 8)),
        s2_(static_cast<std::uint8_t>(signature >> 16)),
        s3_(static_cast<std::uint8_t>(signature >> 24)) {}

  // The next place walking back, or kNoSignature.
  std::size_t Next() {
#if defined(__SSE2__)
    while (found_ == 0 && next_ >= 16) {
      next_ -= 16;
      found_ = Group(next_);
    }
    if (found_ != 0) {
      const auto bit = static_cast<unsigned>(31 - __builtin_clz(found_));
      found_ &= ~(1u << bit);
      return next_ + bit;
    }
#endif
    while (next_ > 0) {
      --next_;
      if (p_[next_] == s0_ && p_[next_ + 1] == s1_ && p_[next_ + 2] == s2_ && p_[next_ + 3] == s3_) return next_;
    }
    return kNoSignature;
  }

 private:
#if defined(__SSE2__)
  // Which of the sixteen places from `from` on hold the signature, as bits:
  // each place's byte and the three after it are compared with the
  // signature's four at once. The last load reads up to p_[from + 18],
  // inside the bytes (the places end three bytes before their end).
  unsigned Group(std::size_t from) const {
    auto at = [this, from](std::size_t k, std::uint8_t s) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_ + from + k));
      return _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(s)));
    };
    const __m128i m = _mm_and_si128(_mm_and_si128(at(0, s0_), at(1, s1_)), _mm_and_si128(at(2, s2_), at(3, s3_)));
    return static_cast<unsigned>(_mm_movemask_epi8(m));
  }
  unsigned found_ = 0;  // places of the group at next_ not yet returned
#endif
  const std::uint8_t* p_;
  std::size_t next_;  // places below this are still to be looked at
  std::uint8_t s0_, s1_, s2_, s3_;
};

}  // namespace quelt::pkzip
