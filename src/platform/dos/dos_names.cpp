#include "platform/dos/dos_names.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/base/ascii.h"

namespace quelt::dos {

namespace {

constexpr std::size_t kBaseWidth = 8;
constexpr std::size_t kExtensionWidth = 3;
constexpr std::size_t kAliasBaseWidth = 6;

// An alias's base and extension: blanks and inner dots dropped (as Windows
// does), other characters outside the short-name set made "_". A UTF-8
// character of several bytes becomes a single "_".
std::string CleanPart(std::string_view part, std::size_t width) {
  std::string out;
  bool in_multibyte = false;
  for (unsigned char c : part) {
    if (out.size() >= width) break;
    if (c >= 0x80) {
      // Continuation bytes (10xxxxxx) belong to the character already made "_".
      bool continuation = (c & 0xC0) == 0x80;
      if (!(continuation && in_multibyte)) out.push_back('_');
      in_multibyte = true;
      continue;
    }
    in_multibyte = false;
    if (c == ' ' || c == '.') continue;
    c = AsciiUpper(c);
    out.push_back(IsShortNameChar(c) ? static_cast<char>(c) : '_');
  }
  return out;
}

struct AliasParts {
  std::string base;       // up to six characters
  std::string extension;  // up to three characters, without the dot
};

AliasParts SplitForAlias(std::string_view name) {
  // Leading dots and blanks carry no name (".bashrc" -> BASHRC~1).
  std::size_t start = name.find_first_not_of(". ");
  if (start == std::string_view::npos) start = name.size();
  name.remove_prefix(start);
  std::size_t dot = name.rfind('.');
  AliasParts parts;
  if (dot == std::string_view::npos) {
    parts.base = CleanPart(name, kAliasBaseWidth);
  } else {
    parts.base = CleanPart(name.substr(0, dot), kAliasBaseWidth);
    parts.extension = CleanPart(name.substr(dot + 1), kExtensionWidth);
  }
  if (parts.base.empty()) parts.base = "_";
  return parts;
}

std::string AliasWithNumber(const AliasParts& parts, unsigned number) {
  std::string tail = "~" + std::to_string(number);
  std::string alias = parts.base.substr(0, kBaseWidth - tail.size()) + tail;
  if (!parts.extension.empty()) alias += "." + parts.extension;
  return alias;
}

}  // namespace

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

bool IsShortNameChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '-':
    case '@':
    case '^':
    case '_':
    case '`':
    case '{':
    case '}':
    case '~': return true;
    default: return false;
  }
}

bool IsValidShortName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > kBaseWidth) return false;
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > kExtensionWidth)) return false;
  for (unsigned char c : base)
    if (!IsShortNameChar(c)) return false;
  for (unsigned char c : ext)
    if (!IsShortNameChar(c)) return false;
  return true;
}

namespace {

unsigned DigitCount(unsigned number) {
  unsigned digits = 1;
  while (number >= 10) {
    number /= 10;
    ++digits;
  }
  return digits;
}

unsigned PowerOfTen(unsigned digits) {
  unsigned p = 1;
  while (digits-- > 0) p *= 10;
  return p;
}

// The numbers taken after each alias stem: an alias is stem "~" number and
// the extension, and the stem is the base cut to leave room for the number,
// so names that share a prefix meet in one stem once their numbers grow.
// Each stem keeps its taken numbers as chains to the next number that may be
// free, shortened as they are walked, so finding the first free number from
// any start costs next to nothing however many are taken.
class AliasNumbers {
 public:
  // Marks a kept 8.3 name that has the shape of an alias as taken.
  void TakeIfAlias(std::string_view name) {
    std::size_t dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::size_t tilde = base.rfind('~');
    if (tilde == std::string_view::npos) return;
    std::string_view digits = base.substr(tilde + 1);
    // Only the numbers an alias is made with: 1 and up, no leading zero.
    if (digits.empty() || digits.size() > 7 || digits.front() == '0') return;
    unsigned number = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return;
      number = number * 10 + static_cast<unsigned>(c - '0');
    }
    std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
    Take(StemId(base.substr(0, tilde), extension), number);
  }

  // The first number from `number` on whose alias is free, taken.
  unsigned TakeFirstFree(const AliasParts& parts, unsigned number) {
    for (;;) {
      std::string tail = "~" + std::to_string(number);
      std::string stem = parts.base.substr(0, kBaseWidth - tail.size());
      std::uint32_t id = StemId(stem, parts.extension);
      unsigned free = FirstFree(id, number);
      // All numbers of this width are taken: the next width has a shorter
      // stem, which may be another one.
      if (DigitCount(free) != DigitCount(number)) {
        number = PowerOfTen(DigitCount(number));
        continue;
      }
      Take(id, free);
      return free;
    }
  }

 private:
  std::uint32_t StemId(std::string_view stem, std::string_view extension) {
    std::string key(stem);
    key += '.';
    key += extension;
    return stems_.try_emplace(std::move(key), static_cast<std::uint32_t>(stems_.size())).first->second;
  }
  static std::uint64_t Key(std::uint32_t stem, unsigned number) { return std::uint64_t{stem} << 32 | number; }

  unsigned FirstFree(std::uint32_t stem, unsigned number) {
    unsigned free = number;
    for (auto it = next_after_.find(Key(stem, free)); it != next_after_.end(); it = next_after_.find(Key(stem, free)))
      free = it->second;
    // Every number walked now leads straight to the free one.
    while (number != free) {
      auto it = next_after_.find(Key(stem, number));
      number = it->second;
      it->second = free;
    }
    return free;
  }
  void Take(std::uint32_t stem, unsigned number) { next_after_[Key(stem, number)] = number + 1; }

  std::unordered_map<std::string, std::uint32_t> stems_;
  std::unordered_map<std::uint64_t, unsigned> next_after_;
};

}  // namespace

std::vector<std::string> ShortNames(std::span<const std::string_view> sorted_host_names) {
  const std::size_t n = sorted_host_names.size();
  std::vector<std::string> names(n);
  std::vector<bool> needs_alias(n, true);
  AliasNumbers numbers;
  {
    // First the names that are already 8.3: the first host name of each
    // upper-case form keeps it. The forms are told apart in an order of
    // their own, by index, rather than in a set of copies of them: a large
    // directory is named with little beside its names.
    std::vector<std::uint32_t> valid;
    for (std::size_t i = 0; i < n; ++i) {
      // No 8.3 name is longer than twelve characters.
      if (sorted_host_names[i].size() > kBaseWidth + 1 + kExtensionWidth) continue;
      std::string upper = UpperAscii(sorted_host_names[i]);
      if (!IsValidShortName(upper)) continue;
      names[i] = std::move(upper);
      valid.push_back(static_cast<std::uint32_t>(i));
    }
    std::sort(valid.begin(), valid.end(), [&names](std::uint32_t a, std::uint32_t b) {
      const int order = names[a].compare(names[b]);
      return order != 0 ? order < 0 : a < b;
    });
    const std::string* kept = nullptr;
    for (const std::uint32_t i : valid) {
      if (kept != nullptr && names[i] == *kept) {
        names[i].clear();  // a later host name of the same form: it gets an alias
        continue;
      }
      numbers.TakeIfAlias(names[i]);
      needs_alias[i] = false;
      kept = &names[i];
    }
  }

  // Then the aliases, in host-name order. Each base/extension pair keeps its
  // next number to try; from there the first free alias is found without
  // probing the numbers other names have taken.
  std::unordered_map<std::string, unsigned> next_number;
  for (std::size_t i = 0; i < n; ++i) {
    if (!needs_alias[i]) continue;
    AliasParts parts = SplitForAlias(sorted_host_names[i]);
    unsigned& number = next_number.try_emplace(parts.base + "." + parts.extension, 1).first->second;
    number = numbers.TakeFirstFree(parts, number);
    names[i] = AliasWithNumber(parts, number);
    ++number;
  }
  return names;
}

std::vector<std::string> ShortNames(const std::vector<std::string>& sorted_host_names) {
  std::vector<std::string_view> views(sorted_host_names.begin(), sorted_host_names.end());
  return ShortNames(std::span<const std::string_view>(views));
}

std::string ShortNameAlone(std::string_view host_name) {
  return ShortNames(std::span<const std::string_view>(&host_name, 1)).front();
}

}  // namespace quelt::dos
