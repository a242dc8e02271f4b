#pragma once
// The answers of terminfo's tigetstr that carry no string.

namespace quelt::console {

// Whether tigetstr's answer is a string to use. terminfo answers a null
// pointer for a capability the terminal's entry lacks or cancels, and
// (char*)-1 for a name that is not a string capability at all; both mean
// there is nothing to send.
inline bool IsPresentCapability(const char* s) {
  return s != nullptr && s != reinterpret_cast<const char*>(-1);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace quelt::console
