// What a process killed while it writes its user defaults leaves on disk.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/defaults/user_defaults.h"
#include "support/child_process.h"
#include "support/temp_directory.h"

namespace corvane::platform {
namespace {

std::string childProgram() { return test::helperProgram("corvane_defaults_child"); }

TEST(KilledWriter, TextsWrittenInASignalHandlerReachTheNextOpening) {
  test::TempDirectory directory;
  const std::filesystem::path file = directory.path() / "app.defaults";
  {
    auto defaults = UserDefaults::open(file);
    defaults->setString("VemoraMMP_last_crash", "an older report");
    defaults->setString("other", "kept");
  }
  test::ChildProcess child(childProgram(),
                           {"crash", file.string(), "VemoraMMP_last_crash", "Signal 11 caught",
                            "VemoraMMP_last_crash_hash", "6512bd43d9caa6e02c990b0a82652dca"});
  ASSERT_EQ(child.wait(), SIGKILL);

  auto defaults = UserDefaults::open(file);
  EXPECT_EQ(defaults->string("VemoraMMP_last_crash"), "Signal 11 caught");
  EXPECT_EQ(defaults->string("VemoraMMP_last_crash_hash"), "6512bd43d9caa6e02c990b0a82652dca");
  EXPECT_EQ(defaults->string("other"), "kept");
}

// True when every part of the value names the same round as the "round" text... or an earlier
// one: the two keys may be a burst apart, but the payload itself must never be mixed or torn.
void expectConsistent(UserDefaults& defaults) {
  std::optional<std::string> payload = defaults.data("payload");
  std::optional<std::string> round = defaults.string("round");
  ASSERT_TRUE(payload.has_value()) << "the child reported a durable value";
  ASSERT_TRUE(round.has_value());
  std::string part = payload->substr(0, payload->find(';') + 1);
  ASSERT_FALSE(part.empty());
  for (size_t at = 0; at < payload->size(); at += part.size()) {
    ASSERT_EQ(payload->compare(at, part.size(), part), 0) << "mixed payload at " << at;
  }
  EXPECT_GE(payload->size(), 200000u);
  long payloadRound = std::stol(part);
  long roundValue = std::stol(*round);
  EXPECT_TRUE(roundValue == payloadRound || roundValue == payloadRound - 1)
      << payloadRound << " / " << roundValue;
}

TEST(KilledWriter, AStoreKilledAtRandomMomentsReopensWithValidContent) {
  test::TempDirectory directory;
  const std::filesystem::path file = directory.path() / "app.defaults";
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delayMicroseconds(0, 30000);
  for (int attempt = 0; attempt < 10; ++attempt) {
    test::ChildProcess child(childProgram(), {"loop", file.string()});
    ASSERT_EQ(child.readLine(), "ready");
    // A real process is killed here; the delay only spreads the kill over its write cycle.
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    child.kill();
    ASSERT_EQ(child.wait(), SIGKILL);

    auto defaults = UserDefaults::open(file);
    std::filesystem::path aside = file;
    aside += ".damaged";
    ASSERT_FALSE(std::filesystem::exists(aside)) << "attempt " << attempt;
    expectConsistent(*defaults);
  }
}

}  // namespace
}  // namespace corvane::platform
