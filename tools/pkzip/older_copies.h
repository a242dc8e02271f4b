#pragma once
// The hidden full copies an older version of this archiver left when it was
// killed between linking its rewritten archive in and renaming it over the
// old one: ".pkzip-PID-N" beside the archive.
namespace quelt::pkzip {

// Removes, in one listing of the directory held open as `dir_fd`, the names
// a killed writer left (as io::SweepLeftovers does) and those copies, each
// only where no live run holds it locked, a copy only where it is what its
// name says, a whole ZIP archive (an end record among its last 64 KiB). A
// user's file of a like name that is not one stays. The number removed.
int RemoveLeftoversAndOlderCopies(int dir_fd);

}  // namespace quelt::pkzip
