/*
 * Checks that every thread the SDK starts blocks asynchronous signals while leaving the fault
 * signals deliverable. A scheduler and an HTTP transport are made to start their threads by
 * running work on each. The blocked-signal masks of threads whose names start with "cv." are then
 * read from /proc.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <latch>
#include <string>

#include "platform/dispatch/scheduler.h"
#include "platform/dispatch/sdk_thread.h"
#include "platform/http/curl_transport.h"
#include "support/fake_back_end.h"

namespace corvane::platform {
namespace {

// The blocked-signal mask of each running thread of the SDK (named "cv."), read from /proc.
std::map<std::string, unsigned long long> sdkThreadMasks() {
  std::map<std::string, unsigned long long> masks;
  // Each entry under /proc/self/task is one thread: comm holds its name and status holds its
  // masks.
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::string name;
    std::getline(std::ifstream(task.path() / "comm"), name);
    if (name.rfind("cv.", 0) != 0) continue;
    std::ifstream status(task.path() / "status");
    for (std::string line; std::getline(status, line);) {
      // "SigBlk:" is 7 characters, and the rest is a hexadecimal mask that stoull reads after
      // skipping the leading whitespace.
      if (line.rfind("SigBlk:", 0) == 0) masks[name] = std::stoull(line.substr(7), nullptr, 16);
    }
  }
  return masks;
}

// Signal n is bit n - 1 of the mask; for example SIGINT, signal 2, is bit 1.
bool blocks(unsigned long long mask, int signal) { return (mask >> (signal - 1)) & 1; }

TEST(SdkThreads, EveryThreadOfTheSdkBlocksTheAsynchronousSignalsOnly) {
  test::FakeBackEnd backEnd;
  dispatch::Scheduler scheduler;  // real time: main, timer and queue threads of its own
  CurlTransport transport(scheduler);
  // There are three counts: the main-queue task, the serial-queue task and the HTTP completion.
  // Waiting for them ensures each of their threads has run before the masks are read.
  std::latch done(3);
  scheduler.post(dispatch::mainQueue(), [&] { done.count_down(); });
  scheduler.postAt(dispatch::SerialQueue("com.example.masked"), scheduler.clock().uptime(),
                   [&] { done.count_down(); });
  HttpRequest request;
  request.url = backEnd.baseUrl() + "/";
  transport.send(request, [&](auto, auto) { done.count_down(); });
  done.wait();

  std::map<std::string, unsigned long long> masks = sdkThreadMasks();
  for (const char* name : {"cv.main", "cv.timer", "cv.masked", "cv.network", "cv.delegate"}) {
    ASSERT_TRUE(masks.count(name)) << name;
  }
  for (const auto& [name, mask] : masks) {
    SCOPED_TRACE(name);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGCHLD,
                       SIGPIPE, SIGABRT, SIGRTMIN}) {
      EXPECT_TRUE(blocks(mask, signal)) << signal;
    }
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE}) EXPECT_FALSE(blocks(mask, signal));
  }

  sigset_t own;
  pthread_sigmask(SIG_SETMASK, nullptr, &own);
  EXPECT_FALSE(sigismember(&own, SIGUSR1));  // the starting thread's mask is left as it was
}

}  // namespace
}  // namespace corvane::platform
