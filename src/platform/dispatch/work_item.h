#pragma once

#include <atomic>
#include <functional>

namespace corvane::platform::dispatch {

using Task = std::function<void()>;

// A block of work that can be cancelled: cancelling an item that has not started keeps it from
// running; an item already running finishes. Shared between the scheduler and its owner.
class WorkItem {
 public:
  explicit WorkItem(Task task) : task_(std::move(task)) {}

  void cancel() { cancelled_.store(true); }
  bool isCancelled() const { return cancelled_.load(); }

  // Runs the task unless the item has been cancelled.
  void perform() const {
    if (!isCancelled()) task_();
  }

 private:
  const Task task_;
  std::atomic<bool> cancelled_{false};
};

}  // namespace corvane::platform::dispatch
