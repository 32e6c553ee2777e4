#include "platform/dispatch/sdk_thread.h"

#include <pthread.h>

#include <utility>

namespace corvane::platform {

sigset_t asynchronousSignals() {
  sigset_t signals;
  sigfillset(&signals);
  for (int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGSYS}) sigdelset(&signals, fault);
  return signals;
}

std::thread startSdkThread(const std::string& name, std::function<void()> body) {
  // The new thread inherits the creating thread's mask, so blocking here for the moment of the
  // creation leaves no window in which a signal could reach it.
  sigset_t blocked = asynchronousSignals();
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  std::string threadName = ("cv." + name).substr(0, 15);
  std::thread thread([threadName, body = std::move(body)] {
    pthread_setname_np(pthread_self(), threadName.c_str());
    body();
  });
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

}  // namespace corvane::platform
