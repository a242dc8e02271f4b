#include "platform/zip/entry_names.h"

#include <algorithm>
#include <cctype>

#include "platform/zip/local_headers.h"

namespace quelt::zip {

namespace {

// An entry name as it extracts: backslashes are separators, leading "./"
// components name the current directory, and readers extract a name that
// starts at the root ("/FILE_ID.DIZ") below the current directory.
std::string_view WithoutLeadingDots(std::string_view n) {
  for (;;) {
    if (!n.empty() && (n[0] == '/' || n[0] == '\\'))
      n.remove_prefix(1);
    else if (n.size() >= 2 && n[0] == '.' && (n[1] == '/' || n[1] == '\\'))
      n.remove_prefix(2);
    else
      return n;
  }
}

std::string Text(ByteView b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

void AddName(std::vector<std::string>& names, std::string name) {
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

// Whether a local header names its entry `name` and holds no Unicode Path
// field, as most do: told without a string made.
bool GivesOnlyTheName(ByteView local, const std::string& name) {
  if (local.size() < kLocalHeaderSize + name.size() || Get16(local, 26) != name.size() ||
      !std::equal(name.begin(), name.end(), local.begin() + kLocalHeaderSize))
    return false;
  const ByteView extra = local.subspan(kLocalHeaderSize + name.size());
  return UnicodePathName(extra.first(std::min<std::size_t>(Get16(local, 28), extra.size()))).empty();
}

}  // namespace

bool SameEntryName(std::string_view a, std::string_view b) {
  a = WithoutLeadingDots(a);
  b = WithoutLeadingDots(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x == '\\') x = '/';
    if (y == '\\') y = '/';
    if (x < 128 && y < 128 ? std::toupper(x) != std::toupper(y) : x != y) return false;
  }
  return true;
}

std::string UnicodePathName(ByteView extra) {
  // Tag, size, then a version byte and the CRC-32 of the plain name before
  // the name itself.
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const std::uint16_t tag = Get16(extra, at), size = Get16(extra, at + 2);
    if (size > extra.size() - at - 4) break;
    if (tag == kUnicodePathExtraTag && size > 5) return Text(extra.subspan(at + 9, size - 5u));
    at += 4u + size;
  }
  return {};
}

std::vector<std::string> LocalHeaderNames(ByteView local) {
  std::vector<std::string> names;
  if (local.size() < kLocalHeaderSize || !HasSignature(local, 0, kLocalHeaderSignature)) return names;
  const std::size_t name_length = Get16(local, 26), extra_length = Get16(local, 28);
  const ByteView rest = local.subspan(kLocalHeaderSize);
  AddName(names, Text(rest.first(std::min(name_length, rest.size()))));
  if (rest.size() > name_length) {
    const ByteView extra = rest.subspan(name_length);
    AddName(names, UnicodePathName(extra.first(std::min(extra_length, extra.size()))));
  }
  return names;
}

void AddAliases(ArchiveLayout& archive, const LocalHeaders& headers, const ReadAt& read) {
  for (std::size_t i = 0; i < archive.records.size() && i < headers.size(); ++i) {
    DirectoryRecord& r = archive.records[i];
    ByteView local = headers.Of(i);
    Bytes whole;
    if (local.size() >= kLocalHeaderSize && HasSignature(local, 0, kLocalHeaderSignature)) {
      const std::size_t length = kLocalHeaderSize + Get16(local, 26) + Get16(local, 28);
      if (local.size() < length) {
        whole = read(LocalHeaderSpanOf(archive, r).at, length);
        local = whole;
      }
    }
    if (GivesOnlyTheName(local, r.name)) continue;
    for (std::string& name : LocalHeaderNames(local))
      if (name != r.name) AddName(r.aliases, std::move(name));
  }
}

bool EntryNamed(const DirectoryRecord& record, std::string_view name) {
  return SameEntryName(record.name, name) ||
         std::any_of(record.aliases.begin(), record.aliases.end(),
                     [&](const std::string& alias) { return SameEntryName(alias, name); });
}

}  // namespace quelt::zip
