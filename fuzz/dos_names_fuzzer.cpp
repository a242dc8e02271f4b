// DOS names: the 8.3 check agrees with the plain rule; the short names of a
// directory are valid, distinct, without blanks, keep a valid upper-case
// name where no earlier name holds it, and stay the same when names sorting
// after them, themselves no 8.3 names, are added; masks match without regard to case, a name without
// wildcards matches only the same name, and a '?' in place of a character
// never loses a match.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "adapters/dos_names_adapter.h"
#include "fuzz_input.h"

namespace {

// 1-8 characters, optionally a dot and 1-3 more, all of the short-name set,
// no lower-case letters.
bool PlainShortName(const std::string& s) {
  const std::size_t dot = s.find('.');
  const std::string base = s.substr(0, dot);
  const std::string ext = dot == std::string::npos ? std::string() : s.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  if (dot != std::string::npos && (ext.empty() || ext.size() > 3)) return false;
  for (const std::string* part : {&base, &ext})
    for (unsigned char c : *part)
      if (!quelt::fuzz::ShortNameChar(c) || (c >= 'a' && c <= 'z')) return false;
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  quelt::fuzz::FuzzInput in(data, size);
  const int mask_pick = in.Choose(0, 255);
  const int wild_at = in.Choose(0, 15);
  // Host names are the pieces between '/' (which no host name holds).
  std::vector<std::string> names(1);
  for (char c : in.Rest()) {
    if (c == '/') {
      if (names.size() == 64) break;  // enough for every collision of aliases
      names.emplace_back();
    } else if (c != '\0')
      names.back().push_back(c);
  }

  for (const std::string& n : names) {
    FUZZ_CHECK(quelt::fuzz::ValidShortName(n) == PlainShortName(n));
    if (n.empty() || n == "." || n == "..") continue;
    const std::string alone = quelt::fuzz::LoneShortName(n);
    FUZZ_CHECK(quelt::fuzz::ValidShortName(alone));
    if (quelt::fuzz::ValidShortName(quelt::fuzz::Upper(n))) FUZZ_CHECK(alone == quelt::fuzz::Upper(n));
  }

  std::vector<std::string> sorted;
  for (const std::string& n : names)
    if (!n.empty() && n != "." && n != "..") sorted.push_back(n);
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  const std::vector<std::string> shorts = quelt::fuzz::DirectoryShortNames(sorted);
  FUZZ_CHECK(shorts.size() == sorted.size());
  std::set<std::string> seen;
  for (std::size_t i = 0; i < shorts.size(); ++i) {
    FUZZ_CHECK(quelt::fuzz::ValidShortName(shorts[i]));
    FUZZ_CHECK(shorts[i].find(' ') == std::string::npos);
    FUZZ_CHECK(seen.insert(shorts[i]).second);
    const std::string upper = quelt::fuzz::Upper(sorted[i]);
    bool held_before = false;
    for (std::size_t j = 0; j < i; ++j) held_before = held_before || shorts[j] == upper;
    if (quelt::fuzz::ValidShortName(upper) && !held_before) FUZZ_CHECK(shorts[i] == upper);
  }
  // A name that is no 8.3 name itself takes nothing from those before it.
  // (One that is keeps it, and an earlier alias moves out of its way.)
  if (sorted.size() > 1 && !quelt::fuzz::ValidShortName(quelt::fuzz::Upper(sorted.back()))) {
    const std::vector<std::string> first(sorted.begin(), sorted.end() - 1);
    const std::vector<std::string> fewer = quelt::fuzz::DirectoryShortNames(first);
    FUZZ_CHECK(std::equal(fewer.begin(), fewer.end(), shorts.begin()));
  }

  // Masks against the directory's names.
  if (shorts.empty()) return 0;
  const std::string& mask_source = shorts[static_cast<std::size_t>(mask_pick) % shorts.size()];
  for (const std::string& n : shorts) {
    const bool same = quelt::fuzz::Matches(n, mask_source);
    FUZZ_CHECK(!quelt::fuzz::Wildcards(n));
    FUZZ_CHECK(same == (n == mask_source));
    FUZZ_CHECK(quelt::fuzz::Matches(n, Lower(mask_source)) == same);
    FUZZ_CHECK(quelt::fuzz::Matches(n, "*.*"));
    FUZZ_CHECK(quelt::fuzz::Matches(n, "????????.???"));
    // The mask as the fuzzer gave it (names may hold '*' and '?'), then one
    // of its characters made a '?'.
    for (const std::string& m : sorted) {
      const bool hit = quelt::fuzz::Matches(n, m);
      FUZZ_CHECK(quelt::fuzz::Matches(n, Lower(m)) == quelt::fuzz::Matches(n, quelt::fuzz::Upper(m)));
      std::string widened = m;
      const std::size_t at = static_cast<std::size_t>(wild_at) % (m.size() + 1);
      if (at < m.size() && m[at] != '.' && m[at] != '*') {
        widened[at] = '?';
        if (hit) FUZZ_CHECK(quelt::fuzz::Matches(n, widened));
      }
    }
  }
  return 0;
}
