#include "platform/dos/dos_names.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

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
    if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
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
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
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

std::vector<std::string> ShortNames(const std::vector<std::string>& sorted_host_names) {
  const std::size_t n = sorted_host_names.size();
  std::vector<std::string> names(n);
  std::unordered_set<std::string> taken;
  taken.reserve(n * 2);
  std::vector<bool> needs_alias(n, true);

  // First the names that are already 8.3: the first host name of each
  // upper-case form keeps it.
  for (std::size_t i = 0; i < n; ++i) {
    std::string upper = UpperAscii(sorted_host_names[i]);
    if (IsValidShortName(upper) && taken.insert(upper).second) {
      names[i] = std::move(upper);
      needs_alias[i] = false;
    }
  }

  // Then the aliases, in host-name order. Each base/extension pair keeps its
  // next free number, so a directory of many similar names costs one probe
  // per name plus one per collision, never a rescan from ~1.
  std::unordered_map<std::string, unsigned> next_number;
  for (std::size_t i = 0; i < n; ++i) {
    if (!needs_alias[i]) continue;
    AliasParts parts = SplitForAlias(sorted_host_names[i]);
    unsigned& number = next_number.try_emplace(parts.base + "." + parts.extension, 1).first->second;
    std::string alias = AliasWithNumber(parts, number);
    while (!taken.insert(alias).second) alias = AliasWithNumber(parts, ++number);
    ++number;
    names[i] = std::move(alias);
  }
  return names;
}

std::string ShortNameAlone(std::string_view host_name) { return ShortNames({std::string(host_name)}).front(); }

}  // namespace quelt::dos
