// Hosts that end while the SDK's threads still work: the handshake in flight, the session start
// hashing the fingerprint, events being stored, the defaults being written, a page being parsed.
// Each process ends as its host asked, and leaves no crash report of the SDK's own making for its
// next launch.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/crash/crash_report.h"
#include "platform/defaults/user_defaults.h"
#include "support/app_secret.h"
#include "support/child_process.h"
#include "support/fake_back_end.h"
#include "support/temp_directory.h"
#include "support/time_bound.h"

namespace corvane {
namespace {

constexpr const char* kPartnerCode = "PARTNER-1";

std::string describe(int status) {
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

bool endedCleanly(int status) { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }

// A sanitizer's start-up alone costs each host a third of a second of processor time, and the
// SDK's start-up takes some ten times longer under it; but then a use of torn-down state shows in
// most runs, so a third of the hosts serve.
#ifdef CORVANE_TEST_SANITIZED
constexpr int kHostsPerThree = 1;
constexpr int kStartUpMilliseconds = 120;
#else
constexpr int kHostsPerThree = 3;
constexpr int kStartUpMilliseconds = 12;
#endif

// ThreadSanitizer lingers at exit (a second by default) to catch late races while the hosts'
// threads go on working; a tenth of it serves, at a tenth of the cost.
std::string threadSanitizerOptions() {
  const char* inherited = std::getenv("TSAN_OPTIONS");
  return std::string(inherited != nullptr ? inherited : "") + ":atexit_sleep_ms=100";
}

// A host process with a data directory of its own.
struct Host {
  explicit Host(std::vector<std::string> arguments)
      : process(test::helperProgram("corvane_exit_child"), std::move(arguments),
                {{"XDG_DATA_HOME", dataHome.path().string()},
                 {"TSAN_OPTIONS", threadSanitizerOptions()}}) {}

  // The store the host's next launch opens.
  std::unique_ptr<platform::UserDefaults> defaults() const {
    return platform::UserDefaults::open(dataHome.path() / "corvane_exit_child" / "Library" /
                                        "Preferences" / "standard.defaults");
  }

  test::TempDirectory dataHome{test::TempDirectory::ramBackedParent()};  // syncs cost nothing
  test::ChildProcess process;
};

// Starts the hosts all at once, each with the arguments of its run (numbered from 0).
std::vector<std::unique_ptr<Host>> startHosts(
    int runs, const std::function<std::vector<std::string>(int)>& argumentsOfRun) {
  std::vector<std::unique_ptr<Host>> hosts;
  for (int run = 0; run < runs; ++run) hosts.push_back(std::make_unique<Host>(argumentsOfRun(run)));
  return hosts;
}

TEST(ExitWhileWorkingTest, AHostEndingAtAnyMomentOfTheStartUpEndsCleanlyAndKeepsNoReport) {
  test::FakeBackEnd backEnd;
  backEnd.answer("/public/partner/auth", 200,
                 R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s-1",)"
                 R"("token":"tok-0123456789","sessionExpireTimeInSeconds":3600}})");
  const std::string secret = test::makeAppSecret(backEnd.baseUrl(), kPartnerCode);

  // The hosts end at moments spread over the start-up: before the answer, during either session
  // start, while events are stored. Half return from main and half call exit().
  const int count = 8 * kHostsPerThree;
  auto hosts = startHosts(count, [&](int run) {
    return std::vector<std::string>{"start-up", kPartnerCode, secret,
                                    std::to_string(run * kStartUpMilliseconds / count),
                                    run % 2 == 0 ? "return" : "exit"};
  });
  for (size_t run = 0; run < hosts.size(); ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int status = hosts[run]->process.waitStatus();
    EXPECT_TRUE(endedCleanly(status)) << describe(status);
    auto defaults = hosts[run]->defaults();
    EXPECT_EQ(defaults->string(core::crash_report::kReportKey), std::nullopt);
    // Start-up's first write reached the file whole, whenever the host ended.
    EXPECT_EQ(defaults->string("MMP_PartnerCode"), kPartnerCode);
  }
}

TEST(ExitWhileWorkingTest, AHostEndingWhileAPageIsParsedEndsCleanly) {
  auto hosts = startHosts(6 * kHostsPerThree, [](int run) {
    return std::vector<std::string>{"pages", std::to_string(run)};
  });
  for (size_t run = 0; run < hosts.size(); ++run) {
    int status = hosts[run]->process.waitStatus();
    EXPECT_TRUE(endedCleanly(status)) << "run " << run << ": " << describe(status);
  }
}

// Deterministic: the host, which used OpenSSL before the SDK did, hashes in an exit handler that
// runs after every other, as a thread of the SDK still hashing at that moment would.
TEST(ExitWhileWorkingTest, TheFingerprintIsHashedAfterTheExitHandlersRan) {
  Host host({"fingerprint-at-exit"});
  std::string last;
  for (std::string line; !(line = host.process.readLine()).empty();) last = line;
  EXPECT_EQ(last, "same");
  int status = host.process.waitStatus();
  EXPECT_TRUE(endedCleanly(status)) << describe(status);
}

}  // namespace
}  // namespace corvane
