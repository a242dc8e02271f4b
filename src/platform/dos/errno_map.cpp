/*
 * Folds the many host errno values into a few DOS error numbers with one switch, in which ENOENT
 * alone depends on the caller.
 */
#include "platform/dos/errno_map.h"

#include <cerrno>

#include "platform/dos/dos_errors.h"

namespace quelt::dos {

int DosErrorFromErrno(int host_errno, int missing) {
  switch (host_errno) {
    case ENOENT: return missing;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
    case EEXIST: return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EROFS: return kWriteProtected;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return kDriveNotReady;
    // An errno of 0 would land here too, so call this only after a failure.
    default: return kHardwareFailure;  // EIO and whatever else the device reports
  }
}

}  // namespace quelt::dos
