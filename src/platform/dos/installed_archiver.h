#pragma once
// Where the archiver that came with QUELT lies on this host: installed, it is
// PREFIX/lib/quelt/pkzip beside PREFIX/bin/quelt; in a build tree it is next
// to quelt in bin/.
#include <optional>
#include <string>

namespace quelt::dos {

// The host directory holding that archiver, or nothing when neither place
// has one.
std::optional<std::string> InstalledArchiverDirectory();

}  // namespace quelt::dos
