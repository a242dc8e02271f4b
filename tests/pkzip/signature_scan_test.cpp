// The signature scan against a byte-by-byte search of the same bytes.
#include "pkzip/signature_scan.h"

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
