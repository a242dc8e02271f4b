#pragma once
// The seam through which a test makes a text-file operation fail: the DOS
// layer asks it before each operation, and a test supplies one that answers
// with the error it wants. The program runs without one.
#include "platform/dos/dos_errors.h"

namespace quelt::dos {

class FileFaults {
 public:
  virtual ~FileFaults() = default;
  // 0, or the DOS error this operation fails with instead of running.
  virtual int Take(FileOp op) = 0;
};

}  // namespace quelt::dos
