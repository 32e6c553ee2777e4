/*
 * Implements the scheduler behind every queue. One mutex guards every queue state, the delayed set
 * and the activity count, and the queue threads, the timer thread and runUntilIdle all wait on it.
 * post() and releaseDue() feed makeReady(), which appends to a queue's ready list and starts or
 * wakes its thread, or calls the host's wakeUp for a host-driven main queue. Each item runs
 * through runOne(), which releases the mutex during the task and marks the thread for isCurrent().
 * stop() empties everything, destroys the dropped tasks outside the lock and joins the threads.
 */
#include "platform/dispatch/scheduler.h"

#include <utility>

#include "base/callback.h"
#include "platform/dispatch/sdk_thread.h"

namespace corvane::platform::dispatch {
namespace {

constexpr uint64_t mainQueueId = 0;

// The queue whose work the calling thread is running, if any.
struct RunningWork {
  const Scheduler* scheduler = nullptr;
  uint64_t queue = 0;
};
// Per thread, so isCurrent() answers for the calling thread alone.
thread_local RunningWork runningWork;

class RunningScope {
 public:
  // Saves the previous record and restores it on destruction, so nested scopes leave the outer one
  // intact.
  RunningScope(const Scheduler* scheduler, uint64_t queue) : saved_(runningWork) {
    runningWork = {scheduler, queue};
  }
  ~RunningScope() { runningWork = saved_; }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  RunningWork saved_;
};

// Tells a sync caller that its task is gone, whether it ran or was dropped unrun: it is destroyed
// with the last copy of the task.
struct SyncState {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  bool ran = false;
};

class SyncNotifier {
 public:
  explicit SyncNotifier(std::shared_ptr<SyncState> state) : state_(std::move(state)) {}
  // Runs when the last copy of the task is destroyed: after it ran in runOne, or when it was
  // dropped by post during stopping or by stop().
  ~SyncNotifier() {
    std::lock_guard lock(state_->mutex);
    state_->done = true;
    state_->finished.notify_all();
  }
  SyncNotifier(const SyncNotifier&) = delete;
  SyncNotifier& operator=(const SyncNotifier&) = delete;

 private:
  std::shared_ptr<SyncState> state_;
};

// Keeps the part after the last dot, so "sdk.upload" names its thread "upload"; a label with no
// dot is used whole.
std::string threadNameFor(const std::string& label) {
  size_t dot = label.rfind('.');
  return dot == std::string::npos ? label : label.substr(dot + 1);
}

}  // namespace

Activity& Activity::operator=(Activity&& other) noexcept {
  if (this != &other) {
    // Ends any activity this one already held before taking over the other's.
    end();
    scheduler_ = std::exchange(other.scheduler_, nullptr);
  }
  return *this;
}

void Activity::end() {
  if (scheduler_ != nullptr) std::exchange(scheduler_, nullptr)->endActivity();
}

Scheduler::Scheduler() : Scheduler(systemClock(), Timing::real) {}

Scheduler::Scheduler(Clock& manualClock) : Scheduler(manualClock, Timing::manual) {}

// Only real timing starts with its own main thread; manual timing leaves the main queue to
// runUntilIdle or runMainQueue.
Scheduler::Scheduler(Clock& clock, Timing timing)
    : clock_(clock), timing_(timing), mainOwnThread_(timing == Timing::real) {}

Scheduler::~Scheduler() { stop(); }

// Creates the state on first use; its label comes from the first Queue seen with that id.
Scheduler::QueueState& Scheduler::stateFor(const Queue& queue) {
  std::unique_ptr<QueueState>& state = queues_[queue.id()];
  if (!state) {
    state = std::make_unique<QueueState>();
    state->label = queue.label();
  }
  return *state;
}

void Scheduler::makeReady(std::unique_lock<std::mutex>& lock, uint64_t id, Task task) {
  QueueState& state = *queues_.at(id);
  state.ready.push_back(std::move(task));
  // Serial queues always have a thread; the main queue has one only while mainOwnThread_ is set.
  bool ownThread = id != mainQueueId || mainOwnThread_;
  if (ownThread && !state.thread.joinable()) {
    state.thread = startSdkThread(threadNameFor(state.label), [this, id] { runQueue(id); });
  }
  if (!ownThread) idleMayHaveChanged_.notify_all();  // runUntilIdle runs what no thread runs
  std::function<void()> wakeUp;
  if (id == mainQueueId) wakeUp = wakeUp_;
  // The woken thread wants the mutex at once: woken while it is still held, it would only wake to
  // wait for it.
  lock.unlock();
  if (ownThread) state.workArrived.notify_one();
  callIfSet(wakeUp);
}

void Scheduler::post(const Queue& queue, Task task) {
  std::unique_lock lock(mutex_);
  if (stopping_) {
    lock.unlock();
    // Returning destroys the task after the unlock, so a SyncNotifier inside it never runs under
    // mutex_.
    return;  // the task is dropped outside the lock
  }
  stateFor(queue);
  makeReady(lock, queue.id(), std::move(task));
}

void Scheduler::postAt(const Queue& queue, double uptime, Task task) {
  std::unique_lock lock(mutex_);
  if (stopping_) {
    lock.unlock();
    return;
  }
  stateFor(queue);
  // nextNumber_ breaks ties, so two items due at the same time run in submission order.
  auto inserted = delayed_.insert(Delayed{uptime, nextNumber_++, queue.id(), std::move(task)});
  // The timer thread starts only under real timing, with the first delayed item; manual timing
  // releases work in runUntilIdle instead.
  if (timing_ == Timing::real && !timerThread_.joinable()) {
    timerThread_ = startSdkThread("timer", [this] { runTimer(); });
  }
  // Work due later than the earliest changes nothing for the timer thread's wait.
  bool earliest = inserted.first == delayed_.begin();
  lock.unlock();
  if (earliest) earliestDueChanged_.notify_one();
}

bool Scheduler::sync(const Queue& queue, Task task) {
  // Running in place avoids waiting on the very queue the caller occupies, which would never
  // finish.
  if (isCurrent(queue)) {
    task();
    return true;
  }
  auto state = std::make_shared<SyncState>();
  auto notifier = std::make_shared<SyncNotifier>(state);
  post(queue, [task = std::move(task), notifier, state] {
    task();
    state->ran = true;  // read by the caller only after the notifier's lock
  });
  // Once only the task holds the notifier, done is set exactly when the task is destroyed, whether
  // it ran or was dropped.
  notifier.reset();  // the posted task now holds the last reference
  std::unique_lock lock(state->mutex);
  state->finished.wait(lock, [&] { return state->done; });
  // ran stays false when the task was destroyed unrun, for example by stop().
  return state->ran;
}

bool Scheduler::isCurrent(const Queue& queue) const {
  return runningWork.scheduler == this && runningWork.queue == queue.id();
}

bool Scheduler::runsWorkOnThisThread() const { return runningWork.scheduler == this; }

bool Scheduler::driveMainQueueFromHost(std::function<void()> wakeUp) {
  std::unique_lock lock(mutex_);
  if (timing_ == Timing::manual || stopping_) return false;
  auto main = queues_.find(mainQueueId);
  // A main thread already started keeps the queue; the host cannot take it over.
  if (main != queues_.end() && main->second->thread.joinable()) return false;
  mainOwnThread_ = false;
  wakeUp_ = std::move(wakeUp);
  // Work already waiting gets a wake-up at once, because no future makeReady would announce it.
  if (main != queues_.end() && !main->second->ready.empty()) {
    std::function<void()> call = wakeUp_;
    lock.unlock();
    callIfSet(call);
  }
  return true;
}

size_t Scheduler::runMainQueue() {
  // Refused from scheduler work, because waiting on the queue from inside its own work could never
  // finish.
  if (runsWorkOnThisThread()) return 0;
  std::unique_lock lock(mutex_);
  if (mainOwnThread_) return 0;
  QueueState& main = stateFor(mainQueue());
  // Snapshots the count, so work posted during the run waits for the next call: with 3 ready, a
  // task posting one more still gives 3.
  size_t count = main.ready.size();
  size_t ran = 0;
  // Stops if another thread, such as runUntilIdle, is already running a main-queue item, keeping
  // the queue one item at a time.
  while (ran < count && !stopping_ && !main.running && !main.ready.empty()) {
    runOne(lock, mainQueueId, main);
    ++ran;
  }
  return ran;
}

Activity Scheduler::beginActivity() {
  std::lock_guard lock(mutex_);
  ++activities_;
  return Activity(this);
}

void Scheduler::endActivity() {
  std::lock_guard lock(mutex_);
  --activities_;
  idleMayHaveChanged_.notify_all();
}

bool Scheduler::runUntilIdle(Until until, std::chrono::milliseconds timeout) {
  if (runsWorkOnThisThread()) return false;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    auto main = queues_.find(mainQueueId);
    QueueState* mainState = main == queues_.end() ? nullptr : main->second.get();
    // Main-queue work runs here on the caller's thread, only when no main thread of the scheduler
    // exists.
    if (!mainOwnThread_ && mainState != nullptr && !mainState->running &&
        !mainState->ready.empty()) {
      runOne(lock, mainQueueId, *mainState);
      continue;
    }
    bool busy = serialQueuesBusy();
    // Under manual time each released item finishes before the next is released, so delayed
    // work runs in (due, number) order across queues.
    if (!busy && timing_ == Timing::manual && releaseDue(lock)) continue;
    // Also busy while a main-queue item runs elsewhere or waits, or while activities are held when
    // they count.
    busy = busy || (mainState != nullptr && (mainState->running || !mainState->ready.empty())) ||
           (until == Until::queuesAndActivitiesIdle && activities_ > 0);
    if (!busy) return true;
    // Re-checks after each change signal, and gives up at the real-time deadline whatever the
    // clock says.
    if (idleMayHaveChanged_.wait_until(lock, deadline) == std::cv_status::timeout) return false;
  }
  return true;
}

std::optional<double> Scheduler::nextDue() const {
  std::lock_guard lock(mutex_);
  if (delayed_.empty()) return std::nullopt;
  return delayed_.begin()->due;
}

void Scheduler::stop() {
  std::vector<std::thread> threads;
  std::vector<Task> dropped;
  std::set<Delayed> droppedDelayed;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& [id, state] : queues_) {
      for (Task& task : state->ready) dropped.push_back(std::move(task));
      state->ready.clear();
      if (state->thread.joinable()) threads.push_back(std::move(state->thread));
      state->workArrived.notify_one();
    }
    // Swapping moves the delayed tasks out, so they can be destroyed after the lock is released.
    droppedDelayed.swap(delayed_);
    if (timerThread_.joinable()) threads.push_back(std::move(timerThread_));
    wakeUp_ = nullptr;
    earliestDueChanged_.notify_one();
    idleMayHaveChanged_.notify_all();
  }
  // Destroying tasks outside mutex_ lets their destructors notify sync callers or call the
  // scheduler without blocking on it.
  dropped.clear();
  droppedDelayed.clear();
  // Joining happens without the lock, because each thread needs mutex_ to see stopping_ and
  // return.
  for (std::thread& thread : threads) thread.join();
}

void Scheduler::runOne(std::unique_lock<std::mutex>& lock, uint64_t id, QueueState& state) {
  // running keeps the queue counted as busy while the mutex is released for the task.
  state.running = true;
  {
    Task task = std::move(state.ready.front());
    state.ready.pop_front();
    lock.unlock();
    RunningScope scope(this, id);
    task();
  }  // the task and what it holds are released before the queue counts as idle
  lock.lock();
  state.running = false;
  idleMayHaveChanged_.notify_all();
}

void Scheduler::runQueue(uint64_t id) {
  std::unique_lock lock(mutex_);
  QueueState& state = *queues_.at(id);
  for (;;) {
    // The predicate checks stopping_ as well, so stop()'s notify ends the thread even when no work
    // is waiting.
    state.workArrived.wait(lock, [&] { return stopping_ || !state.ready.empty(); });
    if (stopping_) return;
    runOne(lock, id, state);
  }
}

void Scheduler::runTimer() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (delayed_.empty()) {
      // With nothing delayed, waits for postAt or stop() to signal.
      earliestDueChanged_.wait(lock);
    } else if (double wait = delayed_.begin()->due - clock_.uptime(); wait > 0) {
      // Wakes at the due time or sooner when an earlier item arrives, then loops to re-check
      // rather than trusting the wait.
      earliestDueChanged_.wait_for(lock, std::chrono::duration<double>(wait));
    } else {
      releaseDue(lock);
    }
  }
}

bool Scheduler::releaseDue(std::unique_lock<std::mutex>& lock) {
  // Releases only the earliest item, and only when its due time is not after the clock's current
  // uptime.
  if (delayed_.empty() || delayed_.begin()->due > clock_.uptime()) return false;
  auto first = delayed_.begin();
  uint64_t queue = first->queue;
  // task is mutable, so it can be moved out of the set element before that element is erased.
  Task task = std::move(first->task);
  delayed_.erase(first);
  makeReady(lock, queue, std::move(task));
  // makeReady returns with the lock released; relocking restores the caller's precondition.
  lock.lock();
  return true;
}

bool Scheduler::serialQueuesBusy() const {
  for (const auto& [id, state] : queues_) {
    // The main queue is left out; callers judge it separately.
    if (id != mainQueueId && (state->running || !state->ready.empty())) return true;
  }
  return false;
}

}  // namespace corvane::platform::dispatch
