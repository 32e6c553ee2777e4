#include "core/session/debouncer.h"

#include <utility>

namespace corvane::core {

Debouncer::Debouncer(double delay, platform::dispatch::Queue queue)
    : queue_(std::move(queue)), delay_(delay) {}

void Debouncer::debounce(platform::dispatch::Task action) {
  auto item = std::make_shared<platform::dispatch::WorkItem>(std::move(action));
  // Swapping and scheduling under one lock: of two racing calls, the one that schedules last is
  // the one left uncancelled.
  std::lock_guard lock(mutex_);
  if (workItem_) workItem_->cancel();
  workItem_ = item;
  queue_.asyncAfter(delay_, std::move(item));
}

}  // namespace corvane::core
