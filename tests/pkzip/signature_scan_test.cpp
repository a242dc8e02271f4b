// The signature scan against a byte-by-byte search of the same bytes.
#include "pkzip/zip_reading.h"

#include <gtest/gtest.h>

#include <random>

namespace quelt::pkzip {
namespace {

// Every place before `before` where the signature lies whole in `b`, the
// last first, looked at one by one.
std::vector<std::uint32_t> Naive(const Bytes& b, std::size_t before, std::uint32_t signature) {
  std::vector<std::uint32_t> places;
  for (std::size_t i = std::min(before, b.size()); i-- > 0;)
    if (HasSignature(b, i, signature)) places.push_back(static_cast<std::uint32_t>(i));
  return places;
}

std::vector<std::uint32_t> Scanned(const Bytes& b, std::size_t before, std::uint32_t signature,
                                   std::vector<std::uint32_t>& reused) {
  SignaturesBack(b, before, signature, reused);
  return reused;
}

TEST(SignatureScan, FindsWhatAByteByByteSearchFinds) {
  Bytes sig;
  Put32(sig, kEndRecordSignature);
  std::mt19937 rng(7);
  std::vector<std::uint32_t> reused;  // one list for all, as the search keeps it
  // Lengths around the 16- and 32-place groups, and `before` anywhere up to
  // past the end, so places at every group edge and at the bytes' end
  // (where a signature is cut off) come up.
  for (std::size_t size = 0; size <= 200; ++size) {
    for (int round = 0; round < 20; ++round) {
      Bytes b(size);
      // Mostly the signature's own bytes, so signatures, their parts and
      // near misses are dense.
      for (auto& x : b) x = rng() % 4 == 0 ? static_cast<std::uint8_t>(rng()) : sig[rng() % 4];
      for (std::size_t at = rng() % 8; at + 4 <= size; at += 4 + rng() % 12)
        std::copy(sig.begin(), sig.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
      if (size >= 3 && round % 2 == 0) std::copy_n(sig.begin(), 3, b.end() - 3);        // cut off at the end: no place
      if (size >= 4 && round % 4 == 1) std::copy(sig.begin(), sig.end(), b.end() - 4);  // whole at the end
      const std::size_t before = rng() % (size + 10);
      ASSERT_EQ(Scanned(b, before, kEndRecordSignature, reused), Naive(b, before, kEndRecordSignature))
          << "size " << size << " before " << before;
    }
  }
}

// Long stretches with a few signatures, their first and third bytes alone
// and other parts of them, so stretches passed over whole and the places at
// their edges come up.
TEST(SignatureScan, FindsSparseSignaturesInLongStretches) {
  Bytes sig;
  Put32(sig, kEndRecordSignature);
  std::mt19937 rng(11);
  std::vector<std::uint32_t> reused;
  for (int round = 0; round < 3000; ++round) {
    const std::size_t size = rng() % 1200;
    Bytes b(size, static_cast<std::uint8_t>(round % 3 == 0 ? 0 : rng()));
    for (int k = static_cast<int>(rng() % 5); k > 0 && size >= 4; --k) {
      const std::size_t at = rng() % (size - 3);
      switch (rng() % 4) {
        case 0: std::copy(sig.begin(), sig.end(), b.begin() + static_cast<std::ptrdiff_t>(at)); break;
        case 1: b[at] = sig[0], b[at + 2] = sig[2]; break;  // first and third bytes, not the others
        case 2: std::copy_n(sig.begin(), 3, b.begin() + static_cast<std::ptrdiff_t>(at)); break;
        default: b[at] = sig[0]; break;
      }
    }
    const std::size_t before = round % 2 == 0 ? size : rng() % (size + 10);
    ASSERT_EQ(Scanned(b, before, kEndRecordSignature, reused), Naive(b, before, kEndRecordSignature))
        << "round " << round << " size " << size << " before " << before;
  }
}

TEST(SignatureScan, ListsEveryPlaceOfABlockFullOfSignatures) {
  Bytes b;
  while (b.size() < 64 * 1024) Put32(b, kCentralRecordSignature);
  std::vector<std::uint32_t> reused(3, 0xFFFFFFFF);  // what it held does not count
  const auto places = Scanned(b, b.size(), kCentralRecordSignature, reused);
  ASSERT_EQ(places.size(), b.size() / 4);
  EXPECT_EQ(places.front(), b.size() - 4);
  EXPECT_EQ(places.back(), 0u);
  EXPECT_EQ(Scanned(b, b.size(), kEndRecordSignature, reused), std::vector<std::uint32_t>{});
}

}  // namespace
}  // namespace quelt::pkzip
