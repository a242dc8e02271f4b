#pragma once
// DOS wildcard masks ("*.ZIP", "*.*", "FILE?.TXT") matched as DOS matches
// them: name and mask are spread over the eight base and three extension
// places, "*" fills the rest of its part with "?", and "?" matches any
// character or none. So "*" alone finds only names without an extension.
#include <array>
#include <string>
#include <string_view>

namespace quelt::dos {

// True when the DOS name (upper case, or "." / "..") matches the mask,
// compared without regard to case.
bool MatchesMask(std::string_view dos_name, std::string_view mask);

// True when the host name's own last extension (leading dots and blanks do
// not start one) matches the mask's extension, compared without regard to
// case. An alias keeps only the first three characters of that extension, so
// "x.zip~" (X~1.ZIP) and "ABCDEFGH.ZIPX" (ABCDEF~1.ZIP) match "*.ZIP" by
// their DOS names alone: a search asks this too, and finds neither.
bool HostExtensionMatches(std::string_view host_name, std::string_view mask);

// One mask, spread over its places once, for matching many names.
class NameMask {
 public:
  explicit NameMask(std::string_view mask);
  // MatchesMask for the DOS name and HostExtensionMatches for the host name.
  bool Matches(std::string_view dos_name, std::string_view host_name) const;
  bool MatchesDosName(std::string_view dos_name) const;

 private:
  std::string mask_;
  std::array<char, 11> places_;
};

}  // namespace quelt::dos
