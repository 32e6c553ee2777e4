/*
 * Checks Debouncer under the fake platform's manual clock. Each call to debounce replaces the
 * pending action and restarts a fixed delay, so only the last action of a burst runs, and it runs
 * on the queue given to the constructor. The first test traces the run times on the main queue.
 * The second calls from eight threads at once and then drains a serial queue.
 */
#include "core/session/debouncer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/queue.h"
#include "platform/platform.h"
#include "support/fake_platform.h"

namespace corvane::core {
namespace {

TEST(Debouncer, OnlyTheLastActionOfABurstRunsOnTheMainQueueOneDelayAfterTheLastCall) {
  test::FakePlatform fake;
  Debouncer debouncer(1.0, platform::dispatch::mainQueue());
  // The main queue runs on this thread under the manual clock.
  std::vector<std::string> ran;
  std::vector<double> ranAt;
  bool onMainQueue = true;
  auto action = [&](std::string name) {
    return [&, name] {
      ran.push_back(name);
      ranAt.push_back(platform::current().clock().uptime());
      onMainQueue = onMainQueue && platform::dispatch::mainQueue().isCurrent();
    };
  };
  // With calls at 0, 0.5 and 1.0 and a delay of 1.0, "third" runs at 2.0 and not at 1.999. "next
  // burst", called at 2.0, then runs at 3.0.
  const double start = fake.time.uptime();

  debouncer.debounce(action("first"));
  fake.time.advanceBy(0.5);
  debouncer.debounce(action("second"));
  fake.time.advanceBy(0.5);
  debouncer.debounce(action("third"));
  fake.time.advanceBy(0.999);
  EXPECT_TRUE(ran.empty());
  fake.time.advanceBy(0.001);
  EXPECT_EQ(ran, std::vector<std::string>{"third"});

  debouncer.debounce(action("next burst"));
  fake.time.advanceBy(5);
  EXPECT_EQ(ran, (std::vector<std::string>{"third", "next burst"}));
  ASSERT_EQ(ranAt.size(), 2u);
  EXPECT_NEAR(ranAt[0] - start, 2.0, 1e-9);
  EXPECT_NEAR(ranAt[1] - start, 3.0, 1e-9);
  EXPECT_TRUE(onMainQueue);
}

TEST(Debouncer, CallsFromManyThreadsRunOneActionOnTheGivenQueue) {
  test::FakePlatform fake;
  platform::dispatch::SerialQueue queue("debounced");
  Debouncer debouncer(1.0, queue);
  std::atomic<int> runs = 0;
  std::atomic<bool> onQueue = true;

  std::vector<std::thread> threads;
  // 8 threads each make 50 calls, 400 in all, and these must collapse into a single run once the
  // delay has passed and the queue is drained.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 50; ++i) {
        debouncer.debounce([&] {
          ++runs;
          onQueue = onQueue && queue.isCurrent();
        });
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  fake.time.advanceBy(1.0);
  ASSERT_TRUE(fake.time.runUntilIdle());
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(onQueue);
}

}  // namespace
}  // namespace corvane::core
