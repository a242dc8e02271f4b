#pragma once
// The file as the end-record search sees it: a few pieces of it kept in
// memory, so the many short reads at candidate records and along directory
// records cost no system call and no allocation each, and every byte near
// the search's position is fetched once. The file is read in aligned
// blocks, each with the first bytes of the next, so that a record read at a
// block's end is still found in one piece.
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/zip/end_record_finder.h"

namespace quelt::zip {

class FileWindow {
 public:
  static constexpr std::size_t kBlock = 64 * 1024;
  // Bytes of the next block read with each: as many as any fixed-size read
  // of the search (a record's fixed fields, a marker's head, a look ahead
  // at padding).
  static constexpr std::size_t kOverlap = 64;

  // Blocks are read with `read` into the buffers the window keeps.
  FileWindow(std::uint64_t size, const ReadInto& read) : size_(size), read_(read) {}
  FileWindow(const FileWindow&) = delete;
  FileWindow& operator=(const FileWindow&) = delete;

  std::uint64_t size() const { return size_; }
  // Up to `n` bytes at `offset` into `out`: how many, fewer only at the
  // file's end (or where the file turned out shorter than its size).
  std::size_t Copy(std::uint64_t offset, std::size_t n, std::uint8_t* out) {
    if (n == 0) return 0;  // `out` may be null then
    if (const std::uint8_t* p = Held(offset, n)) {
      std::memcpy(out, p, n);
      return n;
    }
    return CopyPieces(offset, n, out);
  }
  // The same as bytes; a large read goes to the file directly.
  Bytes Read(std::uint64_t offset, std::size_t n);
  // The bytes held in memory from `offset` on, at least one; empty beyond
  // the file's end.
  ByteView From(std::uint64_t offset) {
    if (const Piece* h = Holder(offset, 1)) return {h->data + (offset - h->at), h->size - (offset - h->at)};
    return FromSlot(offset);
  }
  // Block `index` and the overlap after it (less at the file's end), as the
  // search walks through it: kept in memory, and the view valid, until the
  // next call.
  ByteView Scanned(std::uint64_t index);
  // The read function over this window.
  ReadAt Reader() {
    return [this](std::uint64_t offset, std::size_t n) { return Read(offset, n); };
  }

 private:
  struct Slot {
    std::uint64_t at = 0;    // file position of data[0]
    std::uint64_t used = 0;  // 0: empty
    Bytes data;
  };
  // Where a slot's bytes lie, kept beside it for the lookup without a call.
  struct Piece {
    std::uint64_t at = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;  // 0: none
    Slot* slot = nullptr;
  };
  static bool Holds(std::uint64_t at, std::size_t size, std::uint64_t offset, std::size_t n) {
    // As differences: `offset` before the piece wraps round to a large number.
    return offset - at <= size && n <= size - (offset - at);
  }
  // The piece of the slots used last that holds the `n` bytes at `offset`,
  // if one does: the common case.
  const Piece* Holder(std::uint64_t offset, std::size_t n) const {
    for (const Piece& h : recent_)
      if (h.size != 0 && Holds(h.at, h.size, offset, n)) return &h;
    return nullptr;
  }
  const std::uint8_t* Held(std::uint64_t offset, std::size_t n) const {
    const Piece* h = Holder(offset, n);
    return h == nullptr ? nullptr : h->data + (offset - h->at);
  }
  ByteView FromSlot(std::uint64_t offset);
  std::size_t CopyPieces(std::uint64_t offset, std::size_t n, std::uint8_t* out);
  // A slot holding the byte at `offset`, read as its aligned block if none does.
  Slot& SlotFor(std::uint64_t offset);
  Slot& Load(std::uint64_t index);
  Slot& Victim();
  void Used(Slot& s);

  std::uint64_t size_;
  const ReadInto& read_;
  std::array<Slot, 8> slots_{};
  std::uint64_t clock_ = 0;
  std::array<Piece, 3> recent_{};  // the slots used last, the latest first
  Slot* scanned_ = nullptr;        // what Scanned returned last, never a victim
};

// A ReadInto over `read`, which returns its bytes: they are copied over.
// `read` must outlive it.
ReadInto CopyingInto(const ReadAt& read);

}  // namespace quelt::zip
