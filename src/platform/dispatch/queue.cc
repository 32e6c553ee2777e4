/*
 * Turns Queue calls into calls on the scheduler of the current platform, looked up anew on every
 * call. Delays are converted to absolute due times on that scheduler's monotonic clock. Serial
 * queues take unique ids from a process-wide atomic counter.
 */
#include "platform/dispatch/queue.h"

#include <atomic>

#include "platform/dispatch/scheduler.h"
#include "platform/platform.h"

namespace corvane::platform::dispatch {
namespace {

Scheduler& scheduler() { return platform::current().dispatch(); }

std::atomic<uint64_t> nextSerialId{1};  // 0 is the main queue

}  // namespace

void Queue::async(Task task) const { scheduler().post(*this, std::move(task)); }

void Queue::async(std::shared_ptr<WorkItem> item) const {
  // The shared_ptr is captured, keeping the item alive until the task runs or is dropped.
  async([item = std::move(item)] { item->perform(); });
}

void Queue::asyncAfter(double seconds, Task task) const {
  Scheduler& target = scheduler();
  // The due time is absolute, for example uptime 100 plus 2.5 seconds gives 102.5, so later clock
  // moves are measured against it.
  target.postAt(*this, target.clock().uptime() + seconds, std::move(task));
}

void Queue::asyncAfter(double seconds, std::shared_ptr<WorkItem> item) const {
  asyncAfter(seconds, [item = std::move(item)] { item->perform(); });
}

bool Queue::isCurrent() const { return scheduler().isCurrent(*this); }

// The atomic post-increment gives each serial queue a distinct id, even when queues are created on
// several threads.
SerialQueue::SerialQueue(std::string label) : Queue(nextSerialId++, std::move(label)) {}

void SerialQueue::runSync(Task task) const { scheduler().sync(*this, std::move(task)); }

}  // namespace corvane::platform::dispatch
