#pragma once
// 8.3 names for host names. A host name whose upper-case form is a valid 8.3
// name keeps that form, unless an earlier host name (bytewise) of the same
// directory already holds it; every other name gets an alias of up to six
// characters of its base, "~", a number and up to three characters of its
// last extension. Aliases are numbered in the bytewise order of the host
// names, so they stay the same while the directory does.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quelt::dos {

// ASCII letters to capitals; every other byte unchanged.
std::string UpperAscii(std::string_view s);

// A character DOS allows in a short name (after upper-casing).
bool IsShortNameChar(unsigned char c);

// "README.ZIP", "A", "X.Y": 1-8 characters, optionally a dot and 1-3 more,
// all from the short-name set, no lower-case letters.
bool IsValidShortName(std::string_view name);

// The DOS names of the entries of one directory, given its host names in
// bytewise order (without "." and ".."). The result lines up with the input.
// Sorting is the caller's; the naming costs about the same per name however
// many names share a prefix.
std::vector<std::string> ShortNames(const std::vector<std::string>& sorted_host_names);
std::vector<std::string> ShortNames(std::span<const std::string_view> sorted_host_names);

// The DOS name of a single name that has no neighbours (a component that does
// not exist yet, or a lone PATH entry).
std::string ShortNameAlone(std::string_view host_name);

}  // namespace quelt::dos
