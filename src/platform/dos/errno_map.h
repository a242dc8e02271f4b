#pragma once
// Host errno values as DOS error numbers.
namespace quelt::dos {

// `missing` is the number a missing entry gets where the call happens: 2 for
// a file that is opened, 3 where the directory on the way is missing.
int DosErrorFromErrno(int host_errno, int missing);

}  // namespace quelt::dos
