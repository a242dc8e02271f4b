#pragma once
// Faults a test injects into the DOS layer's text files: the `countdown`-th
// next operation of a kind (1 = the next one) fails with the error given
// instead of running.
#include <vector>

#include "platform/dos/file_faults.h"

namespace quelt::testing {

class InjectedFaults : public dos::FileFaults {
 public:
  void Inject(dos::FileOp op, int error, int countdown = 1);
  void Clear() { pending_.clear(); }
  int Take(dos::FileOp op) override;

 private:
  struct Pending {
    dos::FileOp op;
    int error;
    int countdown;
  };
  std::vector<Pending> pending_;
};

}  // namespace quelt::testing
