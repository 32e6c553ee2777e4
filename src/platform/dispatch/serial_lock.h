#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace corvane::platform::dispatch {

// Admits its holders one at a time, in the order they asked: what a serial queue's synchronous
// submission gives, run on the caller's own thread. A plain mutex lets a thread that releases it
// and asks again at once go before the threads already waiting; a host tracking events back to
// back would then keep another thread's access waiting through dozens of its own, and pay a
// wake-up of that thread at each of them. Usable with std::lock_guard.
class SerialLock {
 public:
  void lock();
  void unlock();
  // Whether a thread is waiting for its turn.
  bool hasWaiters();

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  uint64_t nextTicket_ = 0;  // guarded by mutex_
  uint64_t serving_ = 0;     // guarded by mutex_
};

}  // namespace corvane::platform::dispatch
