/*
 * Builds the candidate names for the configuration file from the text of PATH, takes the first one
 * the caller's query reports as a file, and turns a name into a full path in capitals. The disk is
 * reached only through that query. Telling where a file was found is a plain text comparison, so
 * it holds only for a path that went through the same expansion.
 */
#include "config/config_search.h"

#include "platform/base/ascii.h"
#include "platform/dos/dos.h"
#include "platform/base/dos_path_text.h"

namespace quelt::config {

namespace {

// Empty items before a semicolon are kept: "A;;B" gives "A", "" and "B", and ";" alone gives one
// empty item.
std::vector<std::string> SplitPathValue(std::string_view value) {
  std::vector<std::string> items;
  if (value.empty()) return items;
  std::size_t start = 0;
  for (;;) {
    std::size_t semi = value.find(';', start);
    if (semi == std::string_view::npos) {
      // After a final ";" there is no further item.
      if (start < value.size()) items.emplace_back(value.substr(start));
      return items;
    }
    items.emplace_back(value.substr(start, semi - start));
    start = semi + 1;
  }
}

}  // namespace

std::vector<std::string> ConfigCandidates(std::string_view path_value) {
  std::vector<std::string> candidates{std::string(kConfigFileName)};
  for (const auto& item : SplitPathValue(path_value)) {
    candidates.push_back(JoinDosPath(item, kConfigFileName));
  }
  return candidates;
}

std::optional<std::string> FirstConfigCandidate(std::string_view path_value, const AttributeQuery& attributes) {
  for (auto& candidate : ConfigCandidates(path_value)) {
    auto attr = attributes(candidate);
    // A candidate without attributes is passed over just like a directory, so a failed query
    // doesn't end the search.
    if (attr && (*attr & (dos::kDirectory | dos::kVolumeLabel)) == 0) return candidate;
  }
  return std::nullopt;
}

std::string ExpandPath(std::string_view name, std::string_view current_directory) {
  char current_drive =
      current_directory.size() >= 2 && current_directory[1] == ':' ? AsciiUpper(current_directory[0]) : 'C';
  char drive = current_drive;
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    drive = AsciiUpper(rest[0]);
    rest.remove_prefix(2);
  }
  std::string path;  // from the root, without the drive: "\WORK\UTIL\QUELT.CFG"
  if (!rest.empty() && rest.front() == '\\') {
    path = std::string(rest);
  } else {
    // Only the current drive has a current directory other than its root.
    std::string_view dir = drive == current_drive && current_directory.size() >= 2 ? current_directory.substr(2) : "\\";
    path = std::string(dir);
    if (path.empty() || path.back() != '\\') path += '\\';
    path += rest;
  }

  std::vector<std::string> kept;
  std::size_t start = 1;
  // With <=, a path ending in a backslash yields one last empty component, so "\WORK\" keeps its
  // final backslash and "\" becomes "C:\" on drive C.
  while (start <= path.size()) {
    std::size_t sep = path.find('\\', start);
    if (sep == std::string::npos) sep = path.size();
    std::string component = path.substr(start, sep - start);
    // "..\QUELT.CFG" in "C:\WORK\UTIL" drops UTIL and gives "C:\WORK\QUELT.CFG".
    if (component == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (component != ".") {
      kept.push_back(std::move(component));
    }
    start = sep + 1;
  }
  // Braces make a string of two characters; parentheses would take the drive letter as a count of
  // colons.
  std::string full{drive, ':'};
  full += '\\';
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) full += '\\';
    full += kept[i];
  }
  for (char& c : full) c = AsciiUpper(c);
  return full;
}

ConfigPlace PlaceOfConfig(std::string_view config_path, std::string_view current_directory) {
  if (config_path.empty()) return ConfigPlace::NotFound;
  return config_path == ExpandPath(kConfigFileName, current_directory) ? ConfigPlace::CurrentDirectory
                                                                       : ConfigPlace::AlongPath;
}

}  // namespace quelt::config
