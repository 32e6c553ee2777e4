#pragma once

#include <memory>
#include <mutex>

#include "platform/dispatch/queue.h"
#include "platform/dispatch/work_item.h"

namespace corvane::core {

// Runs only the last action of a burst: each call cancels the action still waiting and schedules
// its own `delay` seconds later on the queue. An action already running finishes. Safe to call
// from any thread.
class Debouncer {
 public:
  Debouncer(double delay, platform::dispatch::Queue queue);
  Debouncer(const Debouncer&) = delete;
  Debouncer& operator=(const Debouncer&) = delete;

  void debounce(platform::dispatch::Task action);

 private:
  std::mutex mutex_;
  std::shared_ptr<platform::dispatch::WorkItem> workItem_;  // guarded by mutex_; kept after it ran
  const platform::dispatch::Queue queue_;
  const double delay_;
};

}  // namespace corvane::core
