/*
 * Keeps a byte count against a fixed capacity; blocks give their share back on reset.
 */
#include "toolkit/heap.h"

#include <algorithm>

namespace quelt::toolkit {

bool Heap::Allocate(std::size_t bytes) {
  // Subtracting avoids the overflow a sum could have; used never exceeds capacity.
  if (bytes > capacity_ - used_) return false;
  used_ += bytes;
  return true;
}

void Heap::Release(std::size_t bytes) { used_ -= std::min(bytes, used_); }

HeapBlock& HeapBlock::operator=(HeapBlock&& o) noexcept {
  if (this != &o) {
    reset();
    heap_ = o.heap_;
    bytes_ = o.bytes_;
    o.heap_ = nullptr;
  }
  return *this;
}

void HeapBlock::reset() {
  if (heap_ != nullptr) heap_->Release(bytes_);
  heap_ = nullptr;
}

}  // namespace quelt::toolkit
