#include "platform/dispatch/serial_lock.h"

namespace corvane::platform::dispatch {

void SerialLock::lock() {
  std::unique_lock guard(mutex_);
  uint64_t ticket = nextTicket_++;
  turn_.wait(guard, [&] { return serving_ == ticket; });
}

void SerialLock::unlock() {
  bool waiting;
  {
    std::lock_guard guard(mutex_);
    waiting = ++serving_ != nextTicket_;
  }
  // Every waiter wakes and the one whose turn it is goes on; there are a few threads at most.
  if (waiting) turn_.notify_all();
}

bool SerialLock::hasWaiters() {
  std::lock_guard guard(mutex_);
  return nextTicket_ - serving_ > 1;
}

}  // namespace corvane::platform::dispatch
