#pragma once
// The toolkit's storage budget. Saved screen areas and other component
// storage are counted against one fixed heap, so a screen that would not fit
// fails the same way here as it would in the program's small memory.
#include <cstddef>

namespace quelt::toolkit {

class Heap {
 public:
  static constexpr std::size_t kDefaultCapacity = 18384;

  explicit Heap(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

  // True and counted when the bytes fit; false and nothing counted otherwise.
  bool Allocate(std::size_t bytes);
  void Release(std::size_t bytes);

  std::size_t capacity() const { return capacity_; }
  std::size_t used() const { return used_; }

 private:
  std::size_t capacity_;
  std::size_t used_ = 0;
};

// Holds a heap reservation for as long as it lives.
class HeapBlock {
 public:
  HeapBlock() = default;
  HeapBlock(Heap& heap, std::size_t bytes) : heap_(&heap), bytes_(bytes) {}
  HeapBlock(const HeapBlock&) = delete;
  HeapBlock& operator=(const HeapBlock&) = delete;
  HeapBlock(HeapBlock&& o) noexcept : heap_(o.heap_), bytes_(o.bytes_) { o.heap_ = nullptr; }
  HeapBlock& operator=(HeapBlock&& o) noexcept;
  ~HeapBlock() { reset(); }
  void reset();

 private:
  Heap* heap_ = nullptr;
  std::size_t bytes_ = 0;
};

}  // namespace quelt::toolkit
