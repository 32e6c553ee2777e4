#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace corvane::platform {

// The platform's shared concurrent executor: a few worker threads, started on first use and kept
// for the life of the process, that run submitted work in no particular order.
class ConcurrentExecutor {
 public:
  static ConcurrentExecutor& shared();

  // Runs the work on one of the workers, soon.
  void submit(std::function<void()> work);

 private:
  explicit ConcurrentExecutor(unsigned workers);
  void runWorker();

  std::mutex mutex_;  // guards queue_
  std::condition_variable workArrived_;
  std::deque<std::function<void()>> queue_;
};

}  // namespace corvane::platform
