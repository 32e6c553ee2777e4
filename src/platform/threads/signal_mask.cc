#include "platform/threads/signal_mask.h"

#include <pthread.h>
#include <signal.h>

#include <initializer_list>

namespace corvane::platform {

void blockAsynchronousSignals() {
  sigset_t blocked;
  sigfillset(&blocked);
  // Faults of the thread itself (and abort) must still reach whatever handles them.
  for (int synchronous : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT}) {
    sigdelset(&blocked, synchronous);
  }
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

}  // namespace corvane::platform
