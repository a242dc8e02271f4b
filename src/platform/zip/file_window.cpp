#include "platform/zip/file_window.h"

#include <algorithm>

namespace quelt::zip {

void FileWindow::Used(Slot& s) {
  s.used = ++clock_;
  // The slot moves to the front; the others keep their order behind it.
  auto at = std::find_if(recent_.begin(), recent_.end(), [&s](const Piece& h) { return h.slot == &s; });
  if (at == recent_.end()) at = recent_.end() - 1;
  std::move_backward(recent_.begin(), at, at + 1);
  recent_[0] = Piece{s.at, s.data.data(), s.data.size(), &s};
}

FileWindow::Slot& FileWindow::Victim() {
  Slot* victim = nullptr;
  for (Slot& s : slots_)
    if (&s != scanned_ && (victim == nullptr || s.used < victim->used)) victim = &s;
  for (Piece& h : recent_)
    if (h.slot == victim) h = Piece{};
  return *victim;
}

FileWindow::Slot& FileWindow::SlotFor(std::uint64_t offset) {
  for (Slot& s : slots_)
    if (s.used != 0 && Holds(s.at, s.data.size(), offset, 1)) {
      Used(s);
      return s;
    }
  return Load(offset / kBlock);
}

FileWindow::Slot& FileWindow::Load(std::uint64_t index) {
  Slot& s = Victim();
  s.at = index * kBlock;
  const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock + kOverlap, size_ - s.at));
  // The slot's buffer is kept: only bytes it never held are zeroed first.
  s.data.resize(n);
  s.data.resize(std::min(n, read_(s.at, s.data.data(), n)));
  Used(s);
  return s;
}

ByteView FileWindow::FromSlot(std::uint64_t offset) {
  if (offset >= size_) return {};
  const Slot& s = SlotFor(offset);
  if (!Holds(s.at, s.data.size(), offset, 1)) return {};  // the file is shorter than its size
  return ByteView(s.data).subspan(static_cast<std::size_t>(offset - s.at));
}

std::size_t FileWindow::CopyPieces(std::uint64_t offset, std::size_t n, std::uint8_t* out) {
  std::size_t done = 0;
  while (done < n) {
    ByteView b = From(offset + done);
    if (b.empty()) break;
    const std::size_t take = std::min(n - done, b.size());
    std::memcpy(out + done, b.data(), take);
    done += take;
  }
  return done;
}

ByteView FileWindow::Scanned(std::uint64_t index) {
  const std::uint64_t at = index * kBlock;
  if (at >= size_) return {};
  Slot* held = nullptr;
  for (Slot& s : slots_)
    if (s.used != 0 && s.at == at) held = &s;
  if (held == nullptr) {
    // The block let go of stays as the newest of the others: the search
    // still looks a little way past its end.
    if (scanned_ != nullptr) scanned_->used = ++clock_;
    held = &Load(index);
  }
  scanned_ = held;
  Used(*held);
  return held->data;
}

Bytes FileWindow::Read(std::uint64_t offset, std::size_t n) {
  if (offset >= size_) return {};
  if (n > 2 * kBlock) {
    Bytes b(n);
    b.resize(std::min(n, read_(offset, b.data(), n)));
    return b;
  }
  Bytes b(static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset)));
  b.resize(Copy(offset, b.size(), b.data()));
  return b;
}

ReadInto CopyingInto(const ReadAt& read) {
  return [&read](std::uint64_t offset, std::uint8_t* out, std::size_t n) {
    const Bytes b = read(offset, n);
    const std::size_t got = std::min(n, b.size());
    if (got != 0) std::memcpy(out, b.data(), got);
    return got;
  };
}

}  // namespace quelt::zip
