#pragma once
// A value or the reason there is none, in the shape of C++23's std::expected
// (which this compiler's library lacks). A layer that reports failures this
// way names its own error type: dos::Result<T> carries a DOS error number,
// pkzip::Result<T> a problem in words (ARCHITECTURE.md, "Errors, layer by
// layer", says which layer uses what).
//
//   dos::Result<DirEntry> e = finder.FindNext(search);   if (!e) return Fail(e.error());
#include <type_traits>
#include <utility>
#include <variant>

namespace quelt {

template <class E>
struct Unexpected {
  E error;
};
// The failure of a result, for `return Fail(reason);`.
template <class E>
Unexpected<std::decay_t<E>> Fail(E&& error) {
  return {std::forward<E>(error)};
}

template <class T, class E>
class Expected {
 public:
  template <class U = T, class = std::enable_if_t<std::is_constructible_v<T, U&&>>>
  Expected(U&& value) : v_(std::in_place_index<0>, std::forward<U>(value)) {}  // NOLINT: converts like std::expected
  template <class G>
  Expected(Unexpected<G> failure) : v_(std::in_place_index<1>, std::move(failure.error)) {}  // NOLINT: as above

  bool has_value() const { return v_.index() == 0; }
  explicit operator bool() const { return has_value(); }
  T& value() & { return std::get<0>(v_); }
  const T& value() const& { return std::get<0>(v_); }
  T&& value() && { return std::get<0>(std::move(v_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  const E& error() const { return std::get<1>(v_); }
  template <class U>
  T value_or(U&& other) const& {
    return has_value() ? value() : static_cast<T>(std::forward<U>(other));
  }

 private:
  std::variant<T, E> v_;
};

// A result that carries no value: done, or the reason it was not.
template <class E>
class Expected<void, E> {
 public:
  Expected() = default;
  template <class G>
  Expected(Unexpected<G> failure) : failed_(true), error_(std::move(failure.error)) {}  // NOLINT: as above

  bool has_value() const { return !failed_; }
  explicit operator bool() const { return has_value(); }
  const E& error() const { return error_; }

 private:
  bool failed_ = false;
  E error_{};
};

}  // namespace quelt
