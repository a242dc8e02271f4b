#pragma once
// The host directory the running program was started from, for the files
// that come with it (the archiver, terminal descriptions).
#include <optional>
#include <string>

namespace quelt {

// The directory of the running executable, or nothing when the system does
// not tell.
std::optional<std::string> ProgramDirectory();

}  // namespace quelt
