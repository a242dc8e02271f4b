#include "platform/zip/entry_names.h"

#include <algorithm>
#include <array>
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

std::string_view TextIn(ByteView b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

// The names a local header gives, in place: its plain name and its Unicode
// Path name, each empty when it has none; none when `local` is no local
// header.
std::array<std::string_view, 2> LocalNamesIn(ByteView local) {
  if (local.size() < kLocalHeaderSize || !HasSignature(local, 0, kLocalHeaderSignature)) return {};
  const std::size_t name_length = Get16(local, 26), extra_length = Get16(local, 28);
  const ByteView rest = local.subspan(kLocalHeaderSize);
  std::array<std::string_view, 2> names{TextIn(rest.first(std::min(name_length, rest.size()))), {}};
  if (rest.size() > name_length) {
    const ByteView extra = rest.subspan(name_length);
    names[1] = UnicodePathNameIn(extra.first(std::min(extra_length, extra.size())));
  }
  return names;
}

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
  return UnicodePathNameIn(extra.first(std::min<std::size_t>(Get16(local, 28), extra.size()))).empty();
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

std::string_view UnicodePathNameIn(ByteView extra) {
  // Tag, size, then a version byte and the CRC-32 of the plain name before
  // the name itself.
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    const std::uint16_t tag = Get16(extra, at), size = Get16(extra, at + 2);
    if (size > extra.size() - at - 4) break;
    if (tag == kUnicodePathExtraTag && size > 5) return TextIn(extra.subspan(at + 9, size - 5u));
    at += 4u + size;
  }
  return {};
}

std::string UnicodePathName(ByteView extra) { return std::string(UnicodePathNameIn(extra)); }

std::vector<std::string> LocalHeaderNames(ByteView local) {
  std::vector<std::string> names;
  for (std::string_view n : LocalNamesIn(local)) AddName(names, std::string(n));
  return names;
}

bool CentralRecordNamed(std::string_view record_name, ByteView extra, std::string_view name) {
  return SameEntryName(record_name, name) || SameEntryName(UnicodePathNameIn(extra), name);
}

bool LocalHeaderNamed(ByteView local, std::string_view name) {
  for (std::string_view n : LocalNamesIn(local))
    if (SameEntryName(n, name)) return true;
  return false;
}

ByteView WholeLocalHeader(ByteView local, std::uint64_t at, const ReadAt& read, Bytes& whole) {
  if (local.size() < kLocalHeaderSize || !HasSignature(local, 0, kLocalHeaderSignature)) return local;
  const std::size_t length = kLocalHeaderSize + Get16(local, 26) + Get16(local, 28);
  if (local.size() >= length) return local;
  whole = read(at, length);
  return whole;
}

void AddAliases(ArchiveLayout& archive, const LocalHeaders& headers, const ReadAt& read) {
  for (std::size_t i = 0; i < archive.records.size() && i < headers.size(); ++i) {
    DirectoryRecord& r = archive.records[i];
    Bytes whole;
    const ByteView local = WholeLocalHeader(headers.Of(i), LocalHeaderSpanOf(archive, r).at, read, whole);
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
