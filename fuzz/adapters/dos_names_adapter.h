#pragma once
// DOS names as the fuzzer calls them: the 8.3 check, wildcard masks and the
// short names of one directory's host names.
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos_mask.h"
#include "platform/dos/dos_names.h"

namespace quelt::fuzz {

inline bool ValidShortName(std::string_view s) { return dos::IsValidShortName(s); }
inline bool ShortNameChar(unsigned char c) { return dos::IsShortNameChar(c); }
inline bool Matches(std::string_view name, std::string_view mask) { return dos::MatchesMask(name, mask); }
inline bool Wildcards(std::string_view name) { return name.find_first_of("*?") != std::string_view::npos; }
// Host names in bytewise order, without duplicates.
inline std::vector<std::string> DirectoryShortNames(const std::vector<std::string>& sorted) {
  return dos::ShortNames(sorted);
}
inline std::string LoneShortName(std::string_view host) { return dos::ShortNameAlone(host); }
inline std::string Upper(std::string_view s) { return dos::UpperAscii(s); }

}  // namespace quelt::fuzz
