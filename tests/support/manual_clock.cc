/*
 * Keeps monotonic uptime under a mutex and derives wall time as uptime plus a stored offset, so
 * setNow never shifts delays. advanceBy steps the clock to each due item in turn, letting the
 * serial queues finish between steps.
 */
#include "support/manual_clock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane::test {

using Until = platform::dispatch::Scheduler::Until;

double ManualClock::now() {
  std::lock_guard lock(mutex_);
  return uptime_ + wallMinusUptime_;
}

double ManualClock::uptime() {
  std::lock_guard lock(mutex_);
  return uptime_;
}

void ManualClock::setNow(double secondsSince1970) {
  std::lock_guard lock(mutex_);
  wallMinusUptime_ = secondsSince1970 - uptime_;
}

void ManualClock::moveTo(double uptime) {
  std::lock_guard lock(mutex_);
  // Time never goes backward: a target earlier than the current uptime leaves it unchanged.
  uptime_ = std::max(uptime_, uptime);
}

void ManualClock::settle() {
  if (!scheduler_.runUntilIdle(Until::queuesIdle, std::chrono::seconds(30))) {
    ADD_FAILURE() << "the serial queues did not become idle";
  }
}

void ManualClock::advanceBy(double seconds) {
  double target = uptime() + seconds;
  if (scheduler_.runsWorkOnThisThread()) {
    moveTo(target);
    return;
  }
  settle();
  // nextDue is read again after each settle, because work just run may schedule more before
  // target: from 1000 advancing 10, work due at 1004 that schedules 1006 runs both.
  for (auto due = scheduler_.nextDue(); due && *due <= target; due = scheduler_.nextDue()) {
    moveTo(*due);
    settle();
  }
  moveTo(target);
  settle();
}

bool ManualClock::runUntilIdle(std::chrono::milliseconds timeout) {
  return scheduler_.runUntilIdle(Until::queuesAndActivitiesIdle, timeout);
}

}  // namespace corvane::test
