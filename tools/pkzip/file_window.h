#pragma once
// The file as the end-record search sees it: small reads served from a few
// blocks kept in memory, so the many short reads at candidate records and
// along directory records cost no system call and no allocation each, and
// every byte near the search's position is fetched once.
#include <array>
#include <cstdint>

#include "pkzip/end_record_finder.h"

namespace quelt::pkzip {

class FileWindow {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;

  FileWindow(std::uint64_t size, const ReadAt& read) : size_(size), read_(read) {}
  FileWindow(const FileWindow&) = delete;
  FileWindow& operator=(const FileWindow&) = delete;

  std::uint64_t size() const { return size_; }
  // Up to `n` bytes at `offset` into `out`: how many, fewer only at the
  // file's end (or where the file turned out shorter than its size).
  std::size_t Copy(std::uint64_t offset, std::size_t n, std::uint8_t* out);
  // The same as bytes; a large read goes to the file directly.
  Bytes Read(std::uint64_t offset, std::size_t n);
  // The bytes of the block that holds `offset`, from `offset` on; empty
  // beyond the file's end.
  ByteView From(std::uint64_t offset);
  // The read function over this window.
  ReadAt Reader() {
    return [this](std::uint64_t offset, std::size_t n) { return Read(offset, n); };
  }

 private:
  struct Slot {
    std::uint64_t index = 0;
    std::uint64_t used = 0;  // 0: empty
    Bytes data;
  };
  const Bytes& Block(std::uint64_t index);

  std::uint64_t size_;
  const ReadAt& read_;
  std::array<Slot, 8> slots_{};
  std::uint64_t clock_ = 0;
  Slot* last_ = nullptr;  // the block read last, looked at first
};

}  // namespace quelt::pkzip
