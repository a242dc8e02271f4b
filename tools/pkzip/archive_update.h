#pragma once
// Adds files to an archive by appending: the new entries, a new central
// directory and a new end record go after the archive's current end, the end
// record's signature last and only once everything else is on the disk. No
// byte of the archive is ever overwritten, so at every instant it reads as
// the old archive or the new one, and it keeps its owner, permissions, links
// and inode. Where an append can't give every reader that (a replaced first
// entry or no entries for 7-Zip, a comment that hides the end record from
// libarchive, a tail beyond readers' 64 KiB of sight), the archive is written
// anew beside itself and renamed over. Only bytes proven to be an interrupted
// run's own are ever removed; an archive it can't read whole is refused.
#include <optional>
#include <string>
#include <vector>

#include "pkzip/archive_identity.h"
#include "pkzip/archive_writer.h"
#include "platform/base/expected.h"

namespace quelt::pkzip {

struct FileToAdd {
  std::string name;       // the entry's name in the archive
  std::string host_path;  // where its bytes are
};

struct UpdateRequest {
  std::string archive_label;  // the archive as the user named it, for messages
  std::string archive_path;   // its host path
  std::vector<FileToAdd> files;
  // The archive QUELT chose, when QUELT runs the archiver: only that file
  // is updated, and none is made.
  std::optional<ArchiveIdentity> identity;
  // The FILE_ID.DIZ QUELT saved, when QUELT runs the archiver: each file is
  // opened without following a link and added only when it is that very
  // file, so that a link or another file renamed over it meanwhile (the
  // area is written by uploaders) is refused and nothing is added.
  std::optional<ArchiveIdentity> added_file;
};

// Why an update was not made, after what was done before it (a cut of
// what an interrupted run left), one line each for the user.
struct UpdateFailure {
  std::vector<std::string> lines;
};

// What was added, one line each for the user, or why nothing was.
using UpdateResult = Expected<std::vector<std::string>, UpdateFailure>;

// The lines to tell the user, whichever way the update went.
const std::vector<std::string>& LinesOf(const UpdateResult& result);

UpdateResult AddToArchive(const UpdateRequest& request, ArchiveWriter& writer);

}  // namespace quelt::pkzip
