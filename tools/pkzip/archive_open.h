#pragma once
// The archive opened for an update: found by its path, locked against other
// runs, and checked where it is held, so that what is updated is the file
// the path (and QUELT, when it passed an identity) named at the lock.
#include <sys/stat.h>

#include <optional>
#include <string>

#include "pkzip/archive_identity.h"
#include "platform/base/expected.h"
#include "platform/io/unique_fd.h"

namespace quelt::pkzip {

struct HeldArchive {
  io::UniqueFd locked;     // read-only, holding the run's lock
  io::UniqueFd writable;   // the same file, open for writing
  io::UniqueFd directory;  // the directory the path names it in (O_PATH)
  std::string name;        // its last component there
  struct stat st {};       // of the held file
};

enum class OpenOutcome {
  Missing,  // nothing has the name: a new archive may be made
  Changed,  // another run renamed a new archive in meanwhile: look again
  Refused,  // `why` says what stops the update
};

// Why an archive is not held.
struct NotOpened {
  OpenOutcome outcome = OpenOutcome::Refused;
  // When refused: completes "pkzip: ARCHIVE ...", as "is a directory, not an
  // archive".
  std::string why;
};

// The archive held, or why not. A dangling link is refused at once, for
// what it is; with `expected` set, a held file that is not that one is
// refused too.
Expected<HeldArchive, NotOpened> OpenArchive(const std::string& path, const std::optional<ArchiveIdentity>& expected);

}  // namespace quelt::pkzip
