#include "platform/dispatch/concurrent_executor.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace corvane::platform {
namespace {

// Starts a thread with the asynchronous signals blocked, so that a signal meant for the host is
// never delivered to one of the SDK's threads. Faults stay deliverable to the thread that causes
// them.
void startDetachedThread(std::function<void()> body) {
  sigset_t blocked;
  sigfillset(&blocked);
  for (int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS}) {
    sigdelset(&blocked, fault);
  }
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &blocked, &previous);
  std::thread(std::move(body)).detach();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

}  // namespace

ConcurrentExecutor& ConcurrentExecutor::shared() {
  // Never destroyed: its workers run until the process ends.
  static ConcurrentExecutor* instance =
      new ConcurrentExecutor(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
  return *instance;
}

ConcurrentExecutor::ConcurrentExecutor(unsigned workers) {
  for (unsigned i = 0; i < workers; ++i) startDetachedThread([this] { runWorker(); });
}

void ConcurrentExecutor::submit(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
  }
  workArrived_.notify_one();
}

void ConcurrentExecutor::runWorker() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock lock(mutex_);
      workArrived_.wait(lock, [this] { return !queue_.empty(); });
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    work();
  }
}

}  // namespace corvane::platform
