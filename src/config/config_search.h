#pragma once
// Where QUELT.CFG is looked for, and how a found name becomes a full path.
// Pure: the attribute query and the current directory are passed in.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quelt::config {

inline constexpr std::string_view kConfigFileName = "QUELT.CFG";

// The names tried in order: QUELT.CFG in the current directory, then one per
// PATH item (split at ";", nothing trimmed; "\" left out after ":" or "\";
// an empty item gives the root, "\QUELT.CFG"; a ";" at the very end adds
// nothing). The whole PATH counts: this host's PATH in DOS form is often
// longer than 255 characters, and a value cut there would drop later items
// or, cut inside an item, name another directory.
std::vector<std::string> ConfigCandidates(std::string_view path_value);

// The first candidate whose attributes say it is a file (not a directory or a
// volume label), as built; nothing when no candidate is.
using AttributeQuery = std::function<std::optional<std::uint8_t>(const std::string& dos_name)>;
std::optional<std::string> FirstConfigCandidate(std::string_view path_value, const AttributeQuery& attributes);

// A name made a full path in capitals: the drive given or the current one;
// the current directory in front unless the name starts at the root; "."
// components dropped and ".." dropped with the directory before it (never the
// root). `current_directory` is the current drive's, as "C:\WORK" or "C:\".
std::string ExpandPath(std::string_view name, std::string_view current_directory);

// Where the QUELT.CFG in use was found: `config_path` is the full path the
// search made (empty when it found none), `current_directory` as for
// ExpandPath. The current directory is searched first: a file found there
// counts as the current directory's even when PATH names that directory too.
enum class ConfigPlace { NotFound, CurrentDirectory, AlongPath };
ConfigPlace PlaceOfConfig(std::string_view config_path, std::string_view current_directory);

}  // namespace quelt::config
