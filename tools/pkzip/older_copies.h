#pragma once
// The hidden full copies an older version of this archiver left when it was
// killed between linking its rewritten archive in and renaming it over the
// old one: ".pkzip-PID-N" beside the archive.
namespace quelt::pkzip {

// Removes those in the directory held open as `dir_fd` that no live run
// holds locked and that are what the name says, a whole ZIP archive (an end
// record among its last 64 KiB). A user's file of a like name that is not
// one stays. The number removed.
int RemoveOlderRunsCopies(int dir_fd);

}  // namespace quelt::pkzip
