/*
 * Tests SerialLock's ordering and exclusion. A thread already waiting gets the lock before the
 * releasing holder can take it back, and concurrent holders never overlap.
 */
#include "platform/dispatch/serial_lock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace corvane::platform::dispatch {
namespace {

TEST(SerialLockTest, AHolderThatAsksAgainAtOnceGoesBehindTheThreadAlreadyWaiting) {
  SerialLock lock;
  std::vector<std::string> turns;  // written only while holding the lock
  lock.lock();
  std::thread waiter([&] {
    std::lock_guard turn(lock);
    turns.push_back("waiter");
  });
  while (!lock.hasWaiters()) std::this_thread::yield();
  // The waiter was seen queued before this unlock, so the lock passes to a thread that is already
  // waiting.
  lock.unlock();
  {
    std::lock_guard turn(lock);
    turns.push_back("holder again");
  }
  waiter.join();
  EXPECT_EQ(turns, (std::vector<std::string>{"waiter", "holder again"}));
}

TEST(SerialLockTest, HoldersNeverOverlap) {
  SerialLock lock;
  int64_t counter = 0;  // a data race would show under ThreadSanitizer, a lost update here
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) {
        std::lock_guard turn(lock);
        counter = counter + 1;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  // 4 threads times 2000 increments gives 8000 only if no update was lost.
  EXPECT_EQ(counter, 8000);
  EXPECT_FALSE(lock.hasWaiters());
}

}  // namespace
}  // namespace corvane::platform::dispatch
