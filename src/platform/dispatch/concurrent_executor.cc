/*
 * Runs submitted work on a fixed pool of detached SDK threads that share one mutex-guarded deque.
 * submit() appends to it and wakes one worker; each worker loops forever, taking the front item
 * and running it.
 */
#include "platform/dispatch/concurrent_executor.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "platform/dispatch/sdk_thread.h"

namespace corvane::platform {

// Hardware concurrency is clamped to between 2 and 8 workers, so the 0 it reports when the count
// is unknown still gives 2.
ConcurrentExecutor& ConcurrentExecutor::shared() {
  // Never destroyed: its workers run until the process ends.
  static ConcurrentExecutor* instance =
      new ConcurrentExecutor(std::clamp(std::thread::hardware_concurrency(), 2u, 8u));
  return *instance;
}

ConcurrentExecutor::ConcurrentExecutor(unsigned workers) {
  for (unsigned i = 0; i < workers; ++i)
    startSdkThread("executor", [this] { runWorker(); }).detach();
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
      // The predicate guards against spurious wakeups, and an item another worker already took.
      workArrived_.wait(lock, [this] { return !queue_.empty(); });
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs outside the lock, so the other workers can take items meanwhile.
    work();
  }
}

}  // namespace corvane::platform
