#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/dispatch/work_item.h"

namespace corvane::platform::dispatch {

// A handle naming one queue; copies name the same queue. Work is handed to the scheduler of the
// platform in force at the call (platform::current().dispatch()), so a queue held for the life of
// the process follows whichever platform a test installs. Each queue runs its work one item at a
// time, in the order it was submitted.
class Queue {
 public:
  const std::string& label() const { return label_; }
  uint64_t id() const { return id_; }

  // Runs the task (or the item, unless it is cancelled first) on this queue soon.
  void async(Task task) const;
  void async(std::shared_ptr<WorkItem> item) const;
  // Runs the task (or the item) on this queue once `seconds` of monotonic time have passed.
  void asyncAfter(double seconds, Task task) const;
  void asyncAfter(double seconds, std::shared_ptr<WorkItem> item) const;

  // Whether the calling thread is running work of this queue.
  bool isCurrent() const;

  friend bool operator==(const Queue& a, const Queue& b) { return a.id_ == b.id_; }

 protected:
  Queue(uint64_t id, std::string label) : id_(id), label_(std::move(label)) {}

 private:
  uint64_t id_;
  std::string label_;
};

// The main queue: timers, the debounced device-record upload, screen checks and all UI work. It
// runs on a thread of the SDK's own unless the host drives it (HostApp::driveMainQueue) or a test
// does.
class MainQueue : public Queue {
 public:
  MainQueue() : Queue(0, "main") {}
};

inline MainQueue mainQueue() { return MainQueue(); }

// A private serial queue, run by a thread of its own (started with its first work). Meant to live
// long, like the SDK's few queues; the thread stays with the scheduler.
class SerialQueue : public Queue {
 public:
  // A new queue; the label names it in debuggers.
  explicit SerialQueue(std::string label);

  // Runs `work` on this queue and waits for it, returning what it returns; when called from this
  // queue's own work it runs at once, in place. Work dropped because the scheduler is shutting
  // down does not run, and the result is then a default value.
  template <class Work>
  std::invoke_result_t<Work&> sync(Work&& work) const {
    using Result = std::invoke_result_t<Work&>;
    if constexpr (std::is_void_v<Result>) {
      runSync(std::forward<Work>(work));
    } else {
      std::optional<Result> result;
      runSync([&] { result.emplace(work()); });
      return result ? std::move(*result) : Result{};
    }
  }

 private:
  void runSync(Task task) const;
};

}  // namespace corvane::platform::dispatch
