/*
 * Queues faults and hands each out once its countdown of matching operations runs out.
 */
#include "support/injected_faults.h"

namespace quelt::testing {

void InjectedFaults::Inject(dos::FileOp op, int error, int countdown) {
  pending_.push_back({op, error, countdown < 1 ? 1 : countdown});
}

int InjectedFaults::Take(dos::FileOp op) {
  int error = 0;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->op == op && --it->countdown == 0) {
      // When several fall due together, the earliest injected is reported and all are spent.
      if (error == 0) error = it->error;
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  return error;
}

}  // namespace quelt::testing
