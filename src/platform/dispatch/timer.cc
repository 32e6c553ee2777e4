/*
 * Runs a repeating timer on the main queue. Each post to the scheduler carries the time the timer
 * was due and calls fire, which runs the tick and then posts the next due time. The closure's
 * shared pointer keeps the timer alive between ticks.
 */
#include "platform/dispatch/timer.h"

#include <cmath>
#include <utility>

#include "platform/dispatch/scheduler.h"
#include "platform/platform.h"

namespace corvane::platform::dispatch {

Timer::Timer(double interval, std::function<void(double dueAt)> tick)
    : interval_(interval > 0 ? interval : 0.0001), tick_(std::move(tick)) {}

std::shared_ptr<Timer> Timer::scheduledRepeating(double interval, std::function<void()> tick) {
  return scheduledRepeating(interval, [tick = std::move(tick)](double) { tick(); });
}

std::shared_ptr<Timer> Timer::scheduledRepeating(double interval,
                                                 std::function<void(double dueAt)> tick) {
  std::shared_ptr<Timer> timer(new Timer(interval, std::move(tick)));
  timer->scheduleAt(platform::current().clock().uptime() + timer->interval_);
  return timer;
}

void Timer::scheduleAt(double uptime) {
  // shared_from_this needs the timer to be owned by a shared_ptr already, which is why the
  // constructor is private and only scheduledRepeating schedules.
  platform::current().dispatch().postAt(
      mainQueue(), uptime, [self = shared_from_this(), uptime] { self->fire(uptime); });
}

void Timer::fire(double scheduledAt) {
  if (!isValid()) return;
  tick_(scheduledAt);
  // The tick itself may have invalidated the timer.
  if (!isValid()) return;
  double next = scheduledAt + interval_;
  double now = platform::current().clock().uptime();
  // With an interval of 1, a tick due at 10 and a current time of 13.5, next is 11. (13.5 - 11) /
  // 1 rounds up to 3, so next becomes 14 and the ticks due at 12 and 13 are skipped.
  if (next < now) next += std::ceil((now - next) / interval_) * interval_;
  scheduleAt(next);
}

}  // namespace corvane::platform::dispatch
