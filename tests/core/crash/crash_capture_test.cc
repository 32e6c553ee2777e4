// Hosts that crash after setting up crash capture, and what the next start of the same data
// directory finds.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "core/crash/crash_report.h"
#include "core/crypto/common.h"
#include "platform/defaults/user_defaults.h"
#include "support/child_process.h"
#include "support/temp_directory.h"

namespace corvane::core {
namespace {

// Sanitizer runtimes handle fatal signals themselves unless told to leave them to the host.
const std::map<std::string, std::string> kChildEnvironment = {
    {"ASAN_OPTIONS",
     "handle_segv=0:handle_abort=0:handle_sigill=0:handle_sigfpe=0:handle_sigbus=0:"
     "use_sigaltstack=0:allow_user_segv_handler=1:detect_leaks=0"},
    {"UBSAN_OPTIONS", "halt_on_error=0"},
};

// What one run of the helper child leaves: the signal that ended it, the first line it printed,
// and the report and hash that the next start reads from the store.
struct Crash {
  int signal;
  std::optional<std::string> report;
  std::optional<std::string> hash;
  std::string output;
};

class CrashCaptureTest : public testing::Test {
 protected:
  // Runs the helper with sanitizer signal handling turned off and its own data home, so each
  // test's crash lands in a fresh temporary directory. The store is then reopened at the path a
  // new start of the app would use.
  Crash crash(std::vector<std::string> arguments) {
    std::map<std::string, std::string> environment = kChildEnvironment;
    // Points the child's store at dataHome, the same root that the store is opened under below.
    environment["XDG_DATA_HOME"] = dataHome.path().string();
    test::ChildProcess child(test::helperProgram("corvane_crash_child"), std::move(arguments),
                             environment);
    Crash result;
    result.output = child.readLine();
    result.signal = child.wait();
    // The next start of the app opens the same store.
    auto defaults = platform::UserDefaults::open(dataHome.path() / "com.example.crashing" /
                                                 "Library" / "Preferences" / "standard.defaults");
    result.report = defaults->string(crash_report::kReportKey);
    result.hash = defaults->string(crash_report::kHashKey);
    return result;
  }

  test::TempDirectory dataHome;
};

// For each crash, the kept text carries the decimal signal number and the hash is the MD5 of that
// number. The child must still end by the same signal, so capture may not turn a crash into a
// normal exit.
TEST_F(CrashCaptureTest, EachFatalSignalIsKeptAndEndsTheProcessBySameSignal) {
  struct Case {
    std::vector<std::string> arguments;
    int signal;
  };
  const Case cases[] = {
      {{"signal", std::to_string(SIGABRT)}, SIGABRT},
      {{"signal", std::to_string(SIGILL)}, SIGILL},
      {{"signal", std::to_string(SIGSEGV)}, SIGSEGV},
      {{"signal", std::to_string(SIGFPE)}, SIGFPE},
      {{"signal", std::to_string(SIGBUS)}, SIGBUS},
      {{"null"}, SIGSEGV},
      {{"overflow"}, SIGSEGV},
  };
  for (const Case& c : cases) {
    // Labels each failure with the helper's arguments, such as "signal 6" or "null".
    SCOPED_TRACE(c.arguments[0] + (c.arguments.size() > 1 ? " " + c.arguments[1] : ""));
    Crash result = crash(c.arguments);
    EXPECT_EQ(result.signal, c.signal);
    std::string number = std::to_string(c.signal);
    EXPECT_EQ(result.report, "Signal " + number + " caught");
    EXPECT_EQ(result.hash, Common::md5(number));
  }
}

// The exception's own report, a description line and then the frames as a quoted list, must
// survive the SIGABRT that follows. Its hash comes from the description, not from the signal.
TEST_F(CrashCaptureTest, AnUncaughtExceptionKeepsItsOwnReportThroughTheAbort) {
  Crash result = crash({"exception"});
  EXPECT_EQ(result.signal, SIGABRT);
  const std::string description = "std::runtime_error: the disk is on fire";
  ASSERT_TRUE(result.report.has_value());
  EXPECT_TRUE(result.report->starts_with("Unhandled exception: " + description + "\n[\""))
      << *result.report;
  EXPECT_TRUE(result.report->ends_with("\"]")) << *result.report;
  EXPECT_NE(result.report->find("throwTheDiskIsOnFire()"), std::string::npos) << *result.report;
  EXPECT_EQ(result.hash,
            Common::md5(std::to_string(crash_report::exceptionHashNumber(description))));
}

// The helper sets up capture twice before overflowing its stack. The overflow must still be caught
// and kept as a SIGSEGV report, so the second set-up must not lose the first one's alternate
// stack.
TEST_F(CrashCaptureTest, ASecondSetUpKeepsTheAlternateStackThatCatchesAnOverflow) {
  Crash result = crash({"again"});
  EXPECT_EQ(result.output, "one stack");
  EXPECT_EQ(result.signal, SIGSEGV);
  EXPECT_EQ(result.report, "Signal 11 caught");
}

// The store holds only the latest report: the SIGBUS run overwrites the SIGFPE one in the same
// data directory, hash included.
TEST_F(CrashCaptureTest, ALaterCrashReplacesTheKeptReport) {
  EXPECT_EQ(crash({"signal", std::to_string(SIGFPE)}).report, "Signal 8 caught");
  Crash second = crash({"signal", std::to_string(SIGBUS)});
  EXPECT_EQ(second.report, "Signal 7 caught");
  EXPECT_EQ(second.hash, Common::md5("7"));
}

}  // namespace
}  // namespace corvane::core
