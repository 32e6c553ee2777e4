/*
 * Checks the default options and that the global options are the host's own shared object, so
 * later changes to it change the key prefix at once. Also checks that the logger prints whole
 * "MMP: "-prefixed lines only while dev mode is on, even from many threads.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "core/logging/logger.h"
#include "core/options/global_options.h"
#include "corvane/corvane.h"
#include "sdk/facade_state.h"
#include "support/dev_mode.h"

namespace corvane::core {
namespace {

TEST(CorvaneOptions, Defaults) {
  CorvaneOptions options;
  EXPECT_FALSE(options.showLog());
  EXPECT_EQ(options.extraCode(), "");
  EXPECT_TRUE(options.autoTrackingScreen());
}

TEST(GlobalOptions, HoldsTheHostsVeryObject) {
  sdk::FacadeState::setGlobalOptions(nullptr);
  EXPECT_EQ(currentExtraCode(), "") << "before any start-up the prefix is empty";

  auto options = std::make_shared<CorvaneOptions>();
  options->setExtraCode("first");
  sdk::FacadeState::setGlobalOptions(options);
  EXPECT_EQ(Corvane::globalOptions(), options);
  EXPECT_EQ(currentExtraCode(), "first");

  options->setExtraCode("later");  // the host changes the object it passed
  EXPECT_EQ(currentExtraCode(), "later");
  // Reset so that later tests see no options.
  sdk::FacadeState::setGlobalOptions(nullptr);
}

TEST(Logger, WritesOnePrefixedLineOnlyWhileDevModeIsOn) {
  test::DevModeScope devMode(false);
  testing::internal::CaptureStdout();
  // Written while dev mode is off, so it is absent from the expected output.
  Logger::log("hidden");
  Logger::setDevMode(true);
  Logger::log("x");
  // Values and errors are formatted: a dictionary as ["a": 1], an error as its domain, code and
  // quoted description.
  Logger::log(Value(Dictionary{{"a", 1}}));
  Logger::log(Error("NSURLErrorDomain", -1004, "Could not connect to the server."));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "MMP: x\n"
            "MMP: [\"a\": 1]\n"
            "MMP: Error Domain=NSURLErrorDomain Code=-1004 \"Could not connect to the server.\"\n");
}

TEST(Logger, LinesFromManyThreadsNeverInterleave) {
  test::DevModeScope devMode(true);
  // Each line is long, so any two writes mixing would break the exact match below.
  const std::string message(200, 'z');
  testing::internal::CaptureStdout();
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 100; ++i) Logger::log(message);
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::string output = testing::internal::GetCapturedStdout();
  size_t lines = 0;
  for (size_t start = 0; start < output.size(); ++lines) {
    size_t end = output.find('\n', start);
    // Every line must end in a newline and equal the prefixed message exactly; 8 threads times 100
    // messages make 800 lines.
    ASSERT_NE(end, std::string::npos);
    ASSERT_EQ(output.substr(start, end - start), "MMP: " + message);
    start = end + 1;
  }
  EXPECT_EQ(lines, 800u);
}

}  // namespace
}  // namespace corvane::core
