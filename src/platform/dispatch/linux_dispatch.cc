/*
 * Supplies the production clock and the process-wide real-time scheduler, created on first use and
 * never destroyed.
 */
#include <chrono>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/scheduler.h"
#include "platform/platform.h"

namespace corvane::platform {
namespace {

class SystemClock final : public Clock {
 public:
  double now() override { return secondsOf(std::chrono::system_clock::now()); }
  double uptime() override { return secondsOf(std::chrono::steady_clock::now()); }

 private:
  template <class TimePoint>
  static double secondsOf(TimePoint time) {
    // Converts time since the clock's epoch to seconds. For the steady clock that epoch is
    // arbitrary, so uptime() values are only meaningful as differences.
    return std::chrono::duration<double>(time.time_since_epoch()).count();
  }
};

}  // namespace

Clock& systemClock() {
  static SystemClock* instance = new SystemClock();
  return *instance;
}

dispatch::Scheduler& Platform::dispatch() {
  static dispatch::Scheduler* instance = new dispatch::Scheduler();  // never destroyed, like its
  return *instance;                                                  // threads
}

// The clock is the scheduler's own, so delays and clock reads agree.
Clock& Platform::clock() { return dispatch().clock(); }

}  // namespace corvane::platform
