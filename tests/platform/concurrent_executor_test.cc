/*
 * Submits 32 jobs to the shared executor; each job reads its own thread and signal mask and hands
 * them back through a promise, so the test waits for every job before checking. Every job must run
 * off the test's thread, with SIGINT blocked and SIGSEGV left deliverable.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <future>
#include <thread>
#include <vector>

#include "platform/dispatch/concurrent_executor.h"

namespace corvane::platform {
namespace {

TEST(ConcurrentExecutor, RunsEveryWorkOnWorkersThatBlockTheHostsSignals) {
  struct Report {
    std::thread::id thread;
    bool interruptBlocked;
    bool faultsDeliverable;
  };
  std::vector<std::future<Report>> reports;
  for (int i = 0; i < 32; ++i) {
    auto promise = std::make_shared<std::promise<Report>>();
    reports.push_back(promise->get_future());
    ConcurrentExecutor::shared().submit([promise] {
      sigset_t mask;
      // With a null new set, pthread_sigmask only copies the calling worker's current mask into
      // mask.
      pthread_sigmask(SIG_SETMASK, nullptr, &mask);
      promise->set_value({std::this_thread::get_id(), sigismember(&mask, SIGINT) == 1,
                          sigismember(&mask, SIGSEGV) == 0});
    });
  }
  for (std::future<Report>& future : reports) {
    Report report = future.get();
    EXPECT_NE(report.thread, std::this_thread::get_id());
    EXPECT_TRUE(report.interruptBlocked);
    EXPECT_TRUE(report.faultsDeliverable);
  }
}

}  // namespace
}  // namespace corvane::platform
