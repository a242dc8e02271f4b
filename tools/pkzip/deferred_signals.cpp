/*
 * Blocks a set of catchable stop and termination signals for an object's lifetime, then restores
 * the caller's mask.
 */
#include "pkzip/deferred_signals.h"

#include <initializer_list>

namespace quelt::pkzip {

DeferredSignals::DeferredSignals() {
  sigset_t deferred;
  sigemptyset(&deferred);
  for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGPIPE, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF,
                SIGTSTP, SIGTTIN, SIGTTOU})
    sigaddset(&deferred, s);
  sigprocmask(SIG_BLOCK, &deferred, &before_);
}

// Signals held pending arrive here; those already blocked before construction stay blocked.
DeferredSignals::~DeferredSignals() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace quelt::pkzip
