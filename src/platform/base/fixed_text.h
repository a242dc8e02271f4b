#pragma once
// A text of at most N single-byte (code page 437) characters. Assigning a
// longer value keeps its first N characters, as every record of the program
// expects.
#include <cstddef>
#include <string>
#include <string_view>

namespace quelt {

template <std::size_t N>
class FixedText {
 public:
  static constexpr std::size_t kCapacity = N;

  FixedText() = default;
  FixedText(std::string_view s) { assign(s); }  // NOLINT(google-explicit-constructor)
  FixedText& operator=(std::string_view s) {
    assign(s);
    return *this;
  }

  void assign(std::string_view s) { value_.assign(s.substr(0, N)); }
  const std::string& str() const { return value_; }
  operator std::string_view() const { return value_; }  // NOLINT(google-explicit-constructor)
  std::size_t size() const { return value_.size(); }
  bool empty() const { return value_.empty(); }
  char operator[](std::size_t i) const { return value_[i]; }
  void clear() { value_.clear(); }

  friend bool operator==(const FixedText& a, std::string_view b) { return a.value_ == b; }

 private:
  std::string value_;
};

}  // namespace quelt
