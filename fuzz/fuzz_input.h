#pragma once
// Takes a fuzzer's bytes apart: small choices (sizes, switches, key picks)
// come from the end of the input, the text the parser reads from the front,
// so a seed file that is just a text stays mostly that text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace quelt::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // A number in [lo, hi] from one or two bytes at the end; lo when they are used up.
  int Choose(int lo, int hi) {
    if (hi <= lo) return lo;
    const unsigned span = static_cast<unsigned>(hi - lo) + 1;
    unsigned v = TakeEndByte();
    if (span > 256) v = (v << 8) | TakeEndByte();
    return lo + static_cast<int>(v % span);
  }
  bool Flag() { return (TakeEndByte() & 1) != 0; }
  // Up to n bytes from the front.
  std::string Front(std::size_t n) {
    if (n > size_) n = size_;
    std::string s(reinterpret_cast<const char*>(data_), n);
    data_ += n;
    size_ -= n;
    return s;
  }
  std::string Rest() { return Front(size_); }
  std::size_t left() const { return size_; }

 private:
  unsigned TakeEndByte() {
    if (size_ == 0) return 0;
    --size_;
    return data_[size_];
  }
  const std::uint8_t* data_;
  std::size_t size_;
};

// A broken invariant: says which, and aborts so libFuzzer keeps the input.
[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, what);
  std::abort();
}

}  // namespace quelt::fuzz

#define FUZZ_CHECK(cond)                                         \
  do {                                                           \
    if (!(cond)) ::quelt::fuzz::Fail(__FILE__, __LINE__, #cond); \
  } while (0)
