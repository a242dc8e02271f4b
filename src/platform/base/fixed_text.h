#pragma once
// A text of at most N single-byte (code page 437) characters. Assigning a
// longer value keeps its first N characters, as every record of the program
// expects. The characters are held in place, not on the heap: a list of
// thousands of short names costs N + 1 bytes a name.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace quelt {

template <std::size_t N>
class FixedText {
  static_assert(N < 256, "the length is held in one byte");

 public:
  static constexpr std::size_t kCapacity = N;

  FixedText() = default;
  // From anything that reads as a text: a literal, a string, a view.
  template <class Text>
  requires std::is_convertible_v<const Text&, std::string_view> FixedText(
      const Text& s) {  // NOLINT(google-explicit-constructor)
    assign(std::string_view(s));
  }
  template <class Text>
  requires std::is_convertible_v<const Text&, std::string_view> FixedText& operator=(const Text& s) {
    assign(std::string_view(s));
    return *this;
  }

  void assign(std::string_view s) {
    s = s.substr(0, N);
    std::copy(s.begin(), s.end(), chars_.begin());
    size_ = static_cast<std::uint8_t>(s.size());
  }
  std::string_view view() const { return {chars_.data(), size_}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT(google-explicit-constructor)
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  char operator[](std::size_t i) const { return chars_[i]; }
  void clear() { size_ = 0; }

  friend bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }

 private:
  std::array<char, N> chars_{};
  std::uint8_t size_ = 0;
};

}  // namespace quelt
