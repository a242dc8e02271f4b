/*
 * Keeps up to eight blocks and refills the least recently used; Copy loops over From, which gets
 * its bytes from Block, and a view from From holds only until a later call refills that slot.
 */
#include "pkzip/file_window.h"

#include <algorithm>
#include <cstring>

namespace quelt::pkzip {

const Bytes& FileWindow::Block(std::uint64_t index) {
  // No new stamp is needed: the block used last already has the highest.
  if (last_ != nullptr && last_->index == index) return last_->data;
  for (Slot& s : slots_)
    if (s.used != 0 && s.index == index) {
      s.used = ++clock_;
      last_ = &s;
      return s.data;
    }
  Slot& victim =
      *std::min_element(slots_.begin(), slots_.end(), [](const Slot& a, const Slot& b) { return a.used < b.used; });
  const std::uint64_t at = index * kBlock;
  // The difference can't wrap, since From turns away offsets at or past size_.
  victim.data = read_(at, static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size_ - at)));
  victim.index = index;
  victim.used = ++clock_;
  last_ = &victim;
  return victim.data;
}

ByteView FileWindow::From(std::uint64_t offset) {
  if (offset >= size_) return {};
  const Bytes& b = Block(offset / kBlock);
  const std::size_t in = static_cast<std::size_t>(offset % kBlock);
  if (in >= b.size()) return {};
  return ByteView(b).subspan(in);
}

std::size_t FileWindow::Copy(std::uint64_t offset, std::size_t n, std::uint8_t* out) {
  std::size_t done = 0;
  while (done < n) {
    // 10 bytes at 65530 take 6 from block 0, then 4 from block 1.
    ByteView b = From(offset + done);
    if (b.empty()) break;
    const std::size_t take = std::min(n - done, b.size());
    std::memcpy(out + done, b.data(), take);
    done += take;
  }
  return done;
}

Bytes FileWindow::Read(std::uint64_t offset, std::size_t n) {
  if (offset >= size_) return {};
  // Above 128 KiB the blocks stay as they are, instead of being pushed out by one long read.
  if (n > 2 * kBlock) return read_(offset, n);
  Bytes b(static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset)));
  b.resize(Copy(offset, b.size(), b.data()));
  return b;
}

}  // namespace quelt::pkzip
