#pragma once
// While an archive is between its old and its new state, the signals that
// end a process and can be caught (a hang-up from a dropped line, TERM,
// INT, QUIT, ...) wait: they are blocked for the scope of this object and
// act, as the sender meant, once it ends. SIGKILL can't wait; the write
// order covers that.
#include <signal.h>

namespace quelt::pkzip {

class DeferredSignals {
 public:
  DeferredSignals();
  ~DeferredSignals();
  DeferredSignals(const DeferredSignals&) = delete;
  DeferredSignals& operator=(const DeferredSignals&) = delete;

 private:
  sigset_t before_;
};

}  // namespace quelt::pkzip
