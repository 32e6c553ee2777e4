#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace corvane::platform::dispatch {

// A repeating timer on the main queue. It fires every `interval` seconds of monotonic time on its
// first schedule (a late tick does not shift the later ones, and ticks missed while the main queue
// was busy are skipped, not made up) until it is invalidated. The scheduler keeps it alive while
// it is valid, like a run loop holds its timers.
class Timer : public std::enable_shared_from_this<Timer> {
 public:
  // Starts a timer whose first tick comes `interval` seconds from now. An interval of zero or less
  // is taken as 0.1 milliseconds.
  static std::shared_ptr<Timer> scheduledRepeating(double interval, std::function<void()> tick);
  // As above, for a tick that wants the monotonic time it was due at: a tick judged by the time it
  // runs at would see an interval shortened by the main queue's delays.
  static std::shared_ptr<Timer> scheduledRepeating(double interval,
                                                   std::function<void(double dueAt)> tick);

  // Stops the timer from any thread: it fires no more (a tick already running finishes).
  void invalidate() { valid_.store(false); }
  bool isValid() const { return valid_.load(); }
  double interval() const { return interval_; }

 private:
  Timer(double interval, std::function<void(double dueAt)> tick);
  void scheduleAt(double uptime);
  void fire(double scheduledAt);

  const double interval_;
  const std::function<void(double dueAt)> tick_;
  std::atomic<bool> valid_{true};
};

}  // namespace corvane::platform::dispatch
