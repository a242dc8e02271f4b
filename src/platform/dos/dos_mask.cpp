/*
 * Matches directory entries against a DOS wildcard mask in two tests. Mask and DOS name go through
 * the same spreading into blank-padded places, which are then compared one by one. The host name's
 * whole extension is compared with the mask's original text, since three places can cut either
 * short.
 */
#include "platform/dos/dos_mask.h"

#include <array>

#include "platform/base/ascii.h"
#include "platform/dos/dos_names.h"

namespace quelt::dos {

namespace {

using Places = std::array<char, 11>;

// Characters past the width are dropped, and so is whatever follows "*": "A*B" in the base gives
// "A" and seven "?".
void Spread(std::string_view part, char* places, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) places[i] = ' ';
  for (std::size_t i = 0, j = 0; i < part.size() && j < width; ++i) {
    char c = AsciiUpper(part[i]);
    if (c == '*') {
      while (j < width) places[j++] = '?';
      return;
    }
    places[j++] = c;
  }
}

// Base and extension in their eleven places. "." and ".." keep their dots
// as the base, so "*.*" finds them and "*.ZIP" does not.
Places ToPlaces(std::string_view name) {
  Places places;
  std::size_t dot = (name == "." || name == "..") ? std::string_view::npos : name.find('.');
  Spread(name.substr(0, dot), places.data(), 8);
  Spread(dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1), places.data() + 8, 3);
  return places;
}

}  // namespace

NameMask::NameMask(std::string_view mask) : mask_(mask), places_(ToPlaces(mask)) {}

bool NameMask::MatchesDosName(std::string_view dos_name) const {
  Places name = ToPlaces(dos_name);
  for (std::size_t i = 0; i < name.size(); ++i)
    if (places_[i] != '?' && places_[i] != name[i]) return false;
  return true;
}

// With "*.HTML" the places hold only "HTM", so "index.htm" passes the first test and fails the
// second.
bool NameMask::Matches(std::string_view dos_name, std::string_view host_name) const {
  return MatchesDosName(dos_name) && HostExtensionMatches(host_name, mask_);
}

bool MatchesMask(std::string_view dos_name, std::string_view mask) { return NameMask(mask).MatchesDosName(dos_name); }

bool HostExtensionMatches(std::string_view host_name, std::string_view mask) {
  // Without this, ".zip" would count as having the extension "zip"; stripped, it has none.
  std::size_t start = host_name.find_first_not_of(". ");
  host_name.remove_prefix(start == std::string_view::npos ? host_name.size() : start);
  std::size_t host_dot = host_name.rfind('.');
  std::string_view host_ext = host_dot == std::string_view::npos ? std::string_view{} : host_name.substr(host_dot + 1);
  std::size_t mask_dot = mask.find('.');
  std::string_view mask_ext = mask_dot == std::string_view::npos ? std::string_view{} : mask.substr(mask_dot + 1);
  std::size_t j = 0;
  for (char m : mask_ext) {
    if (m == '*') return true;
    if (m == '?') {
      if (j < host_ext.size()) ++j;  // any character, or none
      continue;
    }
    if (j >= host_ext.size() || AsciiUpper(host_ext[j]) != AsciiUpper(m)) return false;
    ++j;
  }
  // Characters left over mean a longer extension: for "x.zip~" and "*.ZIP", j stops at 3 of 4.
  return j == host_ext.size();
}

}  // namespace quelt::dos
