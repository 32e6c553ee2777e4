/*
 * Tests the dispatch layer's serial and main queues, delayed work, cancellable work items,
 * repeating timers and scheduler. Most tests run under FakePlatform, whose manual clock runs work
 * only when a test advances it or drives the main queue. A Journal stamps each run with the
 * clock's uptime minus 1000, the fake's starting uptime, so expectations built with at() read as
 * seconds since the test began. The tests that build their own Scheduler run on real time and its
 * threads, and they wait on latches and futures with timeouts.
 */
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <latch>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/queue.h"
#include "platform/dispatch/scheduler.h"
#include "platform/dispatch/timer.h"
#include "platform/dispatch/work_item.h"
#include "platform/platform.h"
#include "support/fake_platform.h"

namespace corvane::platform::dispatch {
namespace {

using test::FakePlatform;

// What ran, in order, with the monotonic time each read; written from any queue's thread.
class Journal {
 public:
  void add(const std::string& what) {
    std::lock_guard lock(mutex_);
    // Subtracting 1000 makes times relative to the fake clock's start: a later test sees uptime
    // 1002.5 after advancing 2.5.
    entries_.push_back(what + "@" + std::to_string(current().clock().uptime() - 1000));
  }
  // Returns a copy taken under the lock, so callers compare a snapshot that later runs cannot
  // change.
  std::vector<std::string> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

// Builds expected entries with the same "@" and std::to_string formatting as Journal::add; an
// integer such as 5 becomes the double 5.0 and prints as "5.000000".
std::vector<std::string> at(std::initializer_list<std::pair<const char*, double>> items) {
  std::vector<std::string> entries;
  for (const auto& [what, seconds] : items)
    entries.push_back(std::string(what).append("@").append(std::to_string(seconds)));
  return entries;
}

// Work due at the same time runs in submission order across queues. The three 1.0 items run main,
// main, serial as posted, even though the serial one was posted after the 1.5 one.
TEST(ManualTime, DelayedWorkRunsByDueTimeThenSubmissionWithTheClockAtItsDueTime) {
  FakePlatform fake;
  Journal journal;
  SerialQueue store("com.example.store");
  mainQueue().asyncAfter(2.0, [&] { journal.add("main 2.0"); });
  mainQueue().asyncAfter(1.0, [&] { journal.add("main 1.0 first"); });
  store.asyncAfter(1.5, [&] { journal.add("serial 1.5"); });
  mainQueue().asyncAfter(1.0, [&] { journal.add("main 1.0 second"); });
  store.asyncAfter(1.0, [&] { journal.add("serial 1.0 third"); });
  mainQueue().async([&] { journal.add("main now"); });

  fake.time.advanceBy(0.5);  // work ready now runs before time moves on
  EXPECT_EQ(journal.entries(), at({{"main now", 0.0}}));
  // This advance reaches 1.5 and runs the three items due at 1.0, then the one at 1.5; the next
  // advance, to 2.5, runs the 2.0 item.
  fake.time.advanceBy(1.0);
  fake.time.advanceBy(1.0);
  EXPECT_EQ(journal.entries(), at({{"main now", 0.0},
                                   {"main 1.0 first", 1.0},
                                   {"main 1.0 second", 1.0},
                                   {"serial 1.0 third", 1.0},
                                   {"serial 1.5", 1.5},
                                   {"main 2.0", 2.0}}));
}

TEST(ManualTime, WorkDueOnTheWayThatSchedulesMoreWorkDueOnTheWayRunsInTheSameAdvance) {
  FakePlatform fake;
  Journal journal;
  mainQueue().asyncAfter(1.0, [&] {
    journal.add("first");
    // Posted at 1.0 with a 1.0 delay, so it is due at 2.0, still inside the 2.5 advance; the clock
    // then stops at 1000 + 2.5.
    mainQueue().asyncAfter(1.0, [&] { journal.add("second"); });
  });
  fake.time.advanceBy(2.5);
  EXPECT_EQ(journal.entries(), at({{"first", 1.0}, {"second", 2.0}}));
  EXPECT_DOUBLE_EQ(fake.clock().uptime(), 1002.5);
}

TEST(ManualTime, WallTimeMovesWithMonotonicTimeAndCanBeSetApart) {
  FakePlatform fake;
  double wall = fake.clock().now();
  fake.time.advanceBy(30);
  EXPECT_DOUBLE_EQ(fake.clock().now(), wall + 30);
  // setNow moves only wall time: uptime stays at the 1000 start plus the 30 advanced.
  fake.time.setNow(1'800'000'000.25);
  EXPECT_DOUBLE_EQ(fake.clock().now(), 1'800'000'000.25);
  EXPECT_DOUBLE_EQ(fake.clock().uptime(), 1030);
}

TEST(WorkItem, CancelledBeforeItStartsNeverRunsWhileARunningOneFinishes) {
  FakePlatform fake;
  Journal journal;
  auto cancelled = std::make_shared<WorkItem>([&] { journal.add("cancelled"); });
  std::shared_ptr<WorkItem> self;
  // Captures self by reference, so the item reads the pointer once it has been assigned rather
  // than holding itself.
  self = std::make_shared<WorkItem>([&] {
    self->cancel();
    journal.add("finishes after cancelling itself");
  });
  mainQueue().asyncAfter(1.0, cancelled);
  mainQueue().asyncAfter(1.0, self);
  // The worker is held busy until the item is cancelled, so the item cannot start first.
  SerialQueue worker("com.example.worker");
  std::latch itemCancelled(1);
  worker.async([&] { itemCancelled.wait(); });
  // The same item is also queued here. It is cancelled while the worker is blocked, so neither
  // this copy nor the delayed one on the main queue may run.
  worker.async(cancelled);
  cancelled->cancel();
  itemCancelled.count_down();

  fake.time.advanceBy(1.0);
  // Drains the worker too, so an item that ran despite its cancel would show up in the journal.
  fake.time.runUntilIdle();
  EXPECT_EQ(journal.entries(), at({{"finishes after cancelling itself", 1.0}}));
  EXPECT_TRUE(self->isCancelled());
  self.reset();
}

TEST(Timer, FiresOnItsScheduleUntilInvalidated) {
  FakePlatform fake;
  Journal journal;
  auto timer = Timer::scheduledRepeating(5.0, [&] { journal.add("tick"); });
  fake.time.advanceBy(4.9);
  EXPECT_TRUE(journal.entries().empty());
  // Going from 4.9 to 15.0, the timer fires at 5, 10 and 15, and each entry is stamped with its
  // due time.
  fake.time.advanceBy(10.1);
  EXPECT_EQ(journal.entries(), at({{"tick", 5}, {"tick", 10}, {"tick", 15}}));

  timer->invalidate();
  fake.time.advanceBy(20);
  EXPECT_EQ(journal.entries().size(), 3u);
  EXPECT_FALSE(timer->isValid());
}

TEST(Timer, ALateTickKeepsTheScheduleAndMissedTicksAreSkipped) {
  FakePlatform fake;
  Journal journal;
  int ticks = 0;
  auto timer = Timer::scheduledRepeating(5.0, [&] {
    journal.add("tick");
    // The first tick takes half a second, the second takes twelve.
    fake.time.advanceBy(++ticks == 1 ? 0.5 : ticks == 2 ? 12 : 0);
  });
  // The tick at 5 ends at 5.5 and the next still comes at 10. The tick at 10 runs until 22, so 15
  // and 20 are skipped, not run late, and the next ticks land at 25 and 30.
  fake.time.advanceBy(30);
  EXPECT_EQ(journal.entries(), at({{"tick", 5}, {"tick", 10}, {"tick", 25}, {"tick", 30}}));
  timer->invalidate();
}

TEST(Timer, InvalidatedFromItsOwnTickFiresNoMore) {
  FakePlatform fake;
  int ticks = 0;
  std::shared_ptr<Timer> timer;
  timer = Timer::scheduledRepeating(1.0, [&] {
    ++ticks;
    // Invalidating inside the callback stops every later tick; without it the 5-second advance
    // would give 5 ticks.
    timer->invalidate();
  });
  fake.time.advanceBy(5);
  EXPECT_EQ(ticks, 1);
}

TEST(MainQueue, RunsOnlyWhenDrivenOneStepAtATime) {
  FakePlatform fake;
  std::vector<std::string> ran;
  SerialQueue worker("com.example.worker");
  // Because sync waits, the worker's post reaches the main queue before the test posts "second",
  // which fixes their order.
  worker.sync([&] {
    mainQueue().async([&] {
      EXPECT_TRUE(mainQueue().isCurrent());
      EXPECT_FALSE(worker.isCurrent());
      ran.push_back("first");
      mainQueue().async([&] { ran.push_back("posted by first"); });
    });
  });
  mainQueue().async([&] { ran.push_back("second"); });
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(mainQueue().isCurrent());

  // runMainQueue runs only what was queued when it started and returns that count. "posted by
  // first" waits for the next call, and an empty queue gives 0.
  EXPECT_EQ(fake.time.runMainQueue(), 2u);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(fake.time.runMainQueue(), 1u);
  EXPECT_EQ(ran.back(), "posted by first");
  EXPECT_EQ(fake.time.runMainQueue(), 0u);
}

TEST(SerialQueue, RunsItsWorkInOrderOnItsOwnThreadAndSyncReturnsAValue) {
  FakePlatform fake;
  SerialQueue queue("com.example.ordered");
  std::vector<int> order;  // touched only on the queue
  // Each closure copies i, so the values pushed are 0 to 99 in submission order.
  for (int i = 0; i < 100; ++i) queue.async([&order, i] { order.push_back(i); });
  std::thread::id caller = std::this_thread::get_id();
  // The outer sync blocks the caller until the queue has run all 100 earlier items, so the count
  // read inside is 100.
  size_t count = queue.sync([&] {
    EXPECT_TRUE(queue.isCurrent());
    EXPECT_NE(std::this_thread::get_id(), caller);
    // A sync from the queue's own work runs in place instead of waiting for itself.
    return queue.sync([&] { return order.size(); });
  });
  EXPECT_EQ(count, 100u);
  queue.sync([&] {
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
  });
  EXPECT_FALSE(queue.isCurrent());
}

TEST(Scheduler, RunUntilIdleWaitsForActivitiesAndTheWorkTheyHandOver) {
  FakePlatform fake;
  SerialQueue delegate("com.example.delegate");
  std::atomic<bool> answered = false;
  // An open activity makes runUntilIdle wait even while no work is queued. The network thread ends
  // it only after handing work to the delegate queue, which then posts to main.
  Activity request = fake.dispatch().beginActivity();
  std::thread network([&, request = std::move(request)]() mutable {
    delegate.async([&] { mainQueue().async([&] { answered = true; }); });
    request.end();
  });
  EXPECT_TRUE(fake.time.runUntilIdle());
  network.join();
  EXPECT_TRUE(answered);

  Activity stuck = fake.dispatch().beginActivity();
  // With an activity that is never ended, the bounded wait gives up after 20 milliseconds and
  // returns false.
  EXPECT_FALSE(fake.time.runUntilIdle(std::chrono::milliseconds(20)));
}

TEST(Scheduler, StopDropsPendingWorkAndLaterSubmissions) {
  Scheduler scheduler;
  SerialQueue queue("com.example.stopping");
  bool delayedRan = false;
  // Due far in the future, so it is still pending when stop() runs.
  scheduler.postAt(queue, scheduler.clock().uptime() + 1000, [&] { delayedRan = true; });
  scheduler.stop();
  bool ran = false;
  scheduler.post(queue, [&] { ran = true; });
  // After stop, post drops its work and sync returns false without running its work.
  EXPECT_FALSE(scheduler.sync(queue, [&] { ran = true; }));
  EXPECT_FALSE(ran);
  EXPECT_FALSE(delayedRan);
}

// The production scheduler, on real time: only work due at once, so nothing waits for a delay.
TEST(Scheduler, RealTimeRunsTheMainQueueOnItsOwnThreadAndReleasesDueWork) {
  Scheduler scheduler;
  std::latch done(2);
  std::thread::id test = std::this_thread::get_id();
  scheduler.post(mainQueue(), [&] {
    EXPECT_TRUE(scheduler.isCurrent(mainQueue()));
    EXPECT_NE(std::this_thread::get_id(), test);
    done.count_down();
  });
  // Due at the current uptime, so it is released at once; the queue is a temporary passed straight
  // to postAt.
  scheduler.postAt(SerialQueue("com.example.due"), scheduler.clock().uptime(),
                   [&] { done.count_down(); });
  done.wait();
  // The scheduler's own thread has already run the main work, leaving nothing here, and a host can
  // no longer take the main queue over.
  EXPECT_EQ(scheduler.runMainQueue(), 0u);  // its own thread runs it
  EXPECT_FALSE(scheduler.driveMainQueueFromHost([] {}));
}

// Each hop is posted just as the other queue's thread finishes and goes back to waiting: a
// wake-up lost in between would leave the chain stuck.
TEST(Scheduler, WorkHandedBackAndForthBetweenTwoQueuesAlwaysRuns) {
  Scheduler scheduler;
  SerialQueue ping("com.example.ping");
  SerialQueue pong("com.example.pong");
  std::promise<void> finished;
  // Even counts post to ping and odd counts to pong, so each hop changes queue: hop(2000) posts to
  // ping, which runs hop(1999) and posts to pong.
  std::function<void(int)> hop = [&](int left) {
    if (left == 0) {
      finished.set_value();
      return;
    }
    scheduler.post(left % 2 == 0 ? ping : pong, [&hop, left] { hop(left - 1); });
  };
  hop(2000);
  EXPECT_EQ(finished.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  scheduler.stop();  // before what the work uses goes away
}

TEST(Scheduler, TheTimerThreadTakesUpEarlierWorkPostedWhileItWaitsForLaterWork) {
  Scheduler scheduler;
  SerialQueue queue("com.example.timed");
  std::promise<void> firstReleased;
  std::promise<void> earlierRan;
  double now = scheduler.clock().uptime();
  // The hour-away item makes the timer thread's next wake-up an hour off.
  scheduler.postAt(queue, now + 3600, [] {});
  scheduler.postAt(queue, now, [&] { firstReleased.set_value(); });
  // Once the due work ran, the timer thread waits for the work an hour away.
  ASSERT_EQ(firstReleased.get_future().wait_for(std::chrono::seconds(30)),
            std::future_status::ready);
  // Due earlier than what the timer thread is waiting for, so the thread must be woken to release
  // it within the bound.
  scheduler.postAt(queue, scheduler.clock().uptime() + 0.01, [&] { earlierRan.set_value(); });
  EXPECT_EQ(earlierRan.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  scheduler.stop();
}

TEST(Scheduler, AHostDrivesTheMainQueueWhenItTookItOverFirst) {
  Scheduler scheduler;
  std::atomic<int> wakeUps = 0;
  // Returns true here because the host claims the main queue before any work was posted; the
  // callback is the host's wake-up.
  ASSERT_TRUE(scheduler.driveMainQueueFromHost([&] { ++wakeUps; }));
  bool ran = false;
  scheduler.post(mainQueue(), [&] { ran = true; });
  // The post calls the wake-up once but does not run the work; the work runs only when the host
  // calls runMainQueue, which reports one item.
  EXPECT_EQ(wakeUps, 1);
  EXPECT_FALSE(ran);
  EXPECT_EQ(scheduler.runMainQueue(), 1u);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace corvane::platform::dispatch
