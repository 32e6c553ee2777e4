#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "platform/dispatch/clock.h"
#include "platform/dispatch/queue.h"

namespace corvane::platform::dispatch {

class Scheduler;

// Work outside the queues that will hand work to them, such as a request in flight. While one is
// held the scheduler does not count as idle (see Scheduler::runUntilIdle).
class Activity {
 public:
  Activity() = default;
  Activity(Activity&& other) noexcept : scheduler_(std::exchange(other.scheduler_, nullptr)) {}
  Activity& operator=(Activity&& other) noexcept;
  ~Activity() { end(); }

  void end();

 private:
  friend class Scheduler;
  explicit Activity(Scheduler* scheduler) : scheduler_(scheduler) {}

  Scheduler* scheduler_ = nullptr;
};

// The one scheduler behind every queue of a platform. Delayed work waits, ordered by (due time,
// submission number), until the clock's monotonic time reaches its due time, then joins its
// queue; each serial queue runs its work on a thread of its own.
//
// Real time (the production scheduler): a thread of the scheduler waits on the system clock and
// releases delayed work when due; the main queue runs on a thread of its own unless the host
// drives it.
//
// Manual time (tests): nothing moves by itself. runUntilIdle() releases what is due at the
// clock's current time, one item at a time in (due, number) order, waiting for the serial queues
// to finish each before the next, and runs main-queue work on the calling thread; the owner of the
// clock moves it between calls. Immediate work on serial queues still runs on their threads.
class Scheduler {
 public:
  // Real time on the system clock.
  Scheduler();
  // Manual time on a clock that its owner moves.
  explicit Scheduler(Clock& manualClock);
  // Stops, dropping pending work (see stop()).
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  Clock& clock() const { return clock_; }

  void post(const Queue& queue, Task task);
  // Runs the task on the queue once the clock's monotonic time reaches `uptime`.
  void postAt(const Queue& queue, double uptime, Task task);
  // Runs the task on a serial queue and waits for it; in place when called from that queue's work.
  // (Not for the main queue: its driver may be the caller.) False when the task was dropped because
  // the scheduler is shutting down.
  bool sync(const Queue& queue, Task task);
  bool isCurrent(const Queue& queue) const;
  // Whether the calling thread is running work of this scheduler (of any queue).
  bool runsWorkOnThisThread() const;

  // Hands the main queue to a host loop: `wakeUp` is called, from any thread, whenever main-queue
  // work becomes ready, and the host answers by calling runMainQueue() on its main thread. It
  // must only schedule that call, not make it. False when the scheduler's own main thread already
  // runs the queue, or under manual time.
  bool driveMainQueueFromHost(std::function<void()> wakeUp);
  // Runs, on the calling thread, the main-queue work that is ready when called (work it submits
  // waits for the next call). Returns how many items ran; 0 when called from work of this
  // scheduler or while the scheduler's own main thread runs the queue.
  size_t runMainQueue();

  Activity beginActivity();

  enum class Until { queuesIdle, queuesAndActivitiesIdle };
  // Waits until no queue has work ready or running (and, if asked, no activity is held), running
  // main-queue work on the calling thread when no thread of the scheduler runs it and, under
  // manual time, releasing work due by now. True once idle; false when `timeout` of real time
  // passed first, or when called from work of this scheduler.
  bool runUntilIdle(Until until, std::chrono::milliseconds timeout);

  // The earliest due time of delayed work, if any.
  std::optional<double> nextDue() const;

  // Ends the scheduler's threads after their current work; work not yet run is dropped and
  // later submissions are ignored.
  void stop();

 private:
  friend class Activity;
  enum class Timing { real, manual };

  struct QueueState {
    std::string label;
    std::deque<Task> ready;
    bool running = false;
    std::thread thread;
    std::condition_variable workArrived;  // wakes only this queue's thread
  };
  struct Delayed {
    double due;
    uint64_t number;
    uint64_t queue;
    mutable Task task;  // moved out when released; the order ignores it
    bool operator<(const Delayed& other) const {
      return due != other.due ? due < other.due : number < other.number;
    }
  };

  Scheduler(Clock& clock, Timing timing);
  // All below with mutex_ held. makeReady returns with it released (it wakes the queue's thread
  // or the host after letting go of it); releaseDue releases it for that moment.
  QueueState& stateFor(const Queue& queue);
  void makeReady(std::unique_lock<std::mutex>& lock, uint64_t id, Task task);
  bool releaseDue(std::unique_lock<std::mutex>& lock);
  void runOne(std::unique_lock<std::mutex>& lock, uint64_t id, QueueState& state);
  bool serialQueuesBusy() const;

  void runQueue(uint64_t id);
  void runTimer();
  void endActivity();

  Clock& clock_;
  const Timing timing_;

  // Each waiting thread has a condition of its own, so a change wakes only the threads it
  // concerns: a queue's thread is woken by work for that queue, the timer thread when the earliest
  // due time moves, runUntilIdle() when a queue finishes work, main-queue work becomes ready or an
  // activity ends; stop() wakes them all.
  mutable std::mutex mutex_;
  std::condition_variable earliestDueChanged_;
  std::condition_variable idleMayHaveChanged_;
  std::map<uint64_t, std::unique_ptr<QueueState>> queues_;
  std::set<Delayed> delayed_;
  uint64_t nextNumber_ = 0;
  size_t activities_ = 0;
  bool mainOwnThread_;
  std::function<void()> wakeUp_;
  std::thread timerThread_;
  bool stopping_ = false;
};

}  // namespace corvane::platform::dispatch
