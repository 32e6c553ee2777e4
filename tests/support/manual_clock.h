#pragma once

#include <chrono>
#include <mutex>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/scheduler.h"

namespace corvane::test {

// A clock that moves only when the test moves it, with the scheduler that runs on it (the fake
// platform's dispatch). Time-driven behaviour is tested by moving it, never by sleeping.
//
// Under it the main queue runs only on the test's thread (in advanceBy, runUntilIdle and
// runMainQueue); serial queues run their immediate work on their own threads, and their delayed
// work when the clock reaches it, before anything due later.
class ManualClock final : public platform::Clock {
 public:
  // Wall time starts at 1'700'000'000 s (2023-11-14 22:13:20 UTC), monotonic time at 1000 s.
  ManualClock() = default;

  double now() override;
  double uptime() override;
  // Sets the wall time; monotonic time, and so every delay, is left alone.
  void setNow(double secondsSince1970);

  // Moves time forward by `seconds`, running everything that falls due on the way in (due time,
  // submission) order, each with the clock at its due time: main-queue work on this thread, and
  // each item's serial-queue work finished before the next item. Requests in flight are not
  // waited for (see runUntilIdle). Called from work that the scheduler runs (say, a fake store
  // that takes time), it only moves the clock and the running advance carries on.
  void advanceBy(double seconds);

  // Without moving time: runs everything ready, and waits for requests in flight and for the work
  // their answers start, until all is idle. A bounded real wait; false when it ran out.
  bool runUntilIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));

  // One step of the main queue: runs the main-queue work ready now; returns how many items ran.
  size_t runMainQueue() { return scheduler_.runMainQueue(); }

  platform::dispatch::Scheduler& scheduler() { return scheduler_; }

 private:
  void moveTo(double uptime);
  void settle();

  std::mutex mutex_;
  double uptime_ = 1000;
  double wallMinusUptime_ = 1'700'000'000.0 - 1000;
  platform::dispatch::Scheduler scheduler_{*this};  // last: its threads read the clock
};

}  // namespace corvane::test
