// A launch the way every real host makes one: start-up, then at once events from more than one
// thread and a handled error, all before the back end has answered the handshake. Whatever comes
// between, one launch is one session for the partner reading it.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "core/crash/crash_handlers.h"
#include "core/events/tracking_event.h"
#include "core/session/session_manager.h"
#include "corvane/corvane.h"
#include "sdk/facade_state.h"
#include "support/app_secret.h"
#include "support/dev_mode.h"
#include "support/fake_back_end.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"
#include "support/stored_events.h"

namespace corvane {
namespace {

using test::ScriptedAnswer;

constexpr const char* kPartnerCode = "PARTNER-1";
constexpr const char* kAuthPath = "/public/partner/auth";
constexpr const char* kCrashPath = "/partner/crash/log";
constexpr const char* kDeviceRecordPath = "/partner/device-info/update";
constexpr int kHostEvents = 25;

const ScriptedAnswer kAcceptedHandshake{
    200, R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s-1",)"
         R"("token":"tok-0123456789","sessionExpireTimeInSeconds":3600}})"};

class LaunchTest : public testing::Test {
 protected:
  void SetUp() override { core::SessionManager::clear(); }
  void TearDown() override {
    core::SessionManager::clear();
    sdk::FacadeState::reset();
    core::crash_handlers::restoreForTesting();  // every start-up installs them
  }

  void idle() { ASSERT_TRUE(platform.time.runUntilIdle()); }

  // A new installation whose back end lives under `base` (a path of the test back end): no first
  // open yet, no session, no events stored, no report kept.
  void install(const std::string& base) {
    core::SessionManager::clear();
    core::TrackingEvent::resetForTesting();
    platform.userDefaults().removeObject("___first_open");
    test::takeStoredEvents();
    base_ = base;
    backEnd.answer(base + kCrashPath, 200, R"({"responseCode":200,"responseText":"OK"})");
    // Batches are refused, so that every tracked event stays in the store to be counted there.
    backEnd.answer(base + "/partner/event/log", 200,
                   R"({"responseCode":500,"responseText":"busy"})");
  }

  // Start-up, then 25 events from two threads and a handled error from one of them, while the
  // back end holds the handshake's answer back.
  void launch() {
    Corvane::initSDK(kPartnerCode, test::makeAppSecret(backEnd.baseUrl() + base_, kPartnerCode));
    auto logEvents = [](int first, int count) {
      for (int i = first; i < first + count; ++i) Corvane::logEvent("tap", Dictionary{{"i", i}});
    };
    std::thread one(logEvents, 0, 13);
    std::thread two([&] {
      logEvents(13, kHostEvents - 13);
      Corvane::recordError("CheckoutTimeout", "checkout.cc:42\nmain.cc:10");
    });
    one.join();
    two.join();
  }

  std::vector<test::RecordedRequest> handshakes() { return backEnd.requestsTo(base_ + kAuthPath); }

  // What a launch leaves: one session start, one first open, the host's events each once, one
  // device-record upload and one upload of the kept error report.
  void expectOneSession(const test::StoredEvents& stored, size_t hostEvents) {
    EXPECT_EQ(stored.newData("qvt_mmp_start_session").size(), 1u);
    EXPECT_EQ(stored.newData("qvt_mmp_first_open").size(), 1u);
    EXPECT_EQ(stored.newData("tap").size(), hostEvents);
    platform.time.advanceBy(1.0);
    idle();
    platform.time.advanceBy(10.0);
    idle();
    EXPECT_EQ(backEnd.requestsTo(base_ + kDeviceRecordPath).size(), 1u);
    std::vector<test::RecordedRequest> reports = backEnd.requestsTo(base_ + kCrashPath);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].body.find("checkout.cc:42"), std::string::npos) << reports[0].body;
    EXPECT_EQ(core::SessionManager::currentToken(), "tok-0123456789");
  }

  test::OptionsScope options;
  test::DevModeScope devMode{false};
  test::FakePlatform platform;
  test::FakeBackEnd backEnd;

 private:
  std::string base_;
};

// The first answer as the case says, every later one accepted. An answer that opens no session
// still ends the handshake in flight, so the next tracked event authenticates again.
TEST_F(LaunchTest, OneLaunchIsOneSessionWhateverTheFirstAnswer) {
  struct Case {
    const char* name;
    ScriptedAnswer first;
    size_t handshakes;
  };
  const Case cases[] = {
      {"accepted", kAcceptedHandshake, 1},
      {"rejected", ScriptedAnswer{401, R"({"responseCode":401,"responseText":"Unauthorized"})"}, 2},
      {"not JSON", ScriptedAnswer{502, "<html>Bad gateway</html>"}, 2},
      {"no answer", test::droppedConnection(), 2},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string base = "/";
    base += std::to_string(++round);
    install(base);
    test::StoredEvents stored;
    backEnd.script(base + kAuthPath, {c.first, kAcceptedHandshake});
    backEnd.hold(base + kAuthPath);

    launch();
    ASSERT_TRUE(backEnd.waitForRequests(base + kAuthPath, 1));
    backEnd.release(base + kAuthPath);
    idle();
    EXPECT_EQ(handshakes().size(), 1u) << "none while the first was in flight";
    Corvane::logEvent("tap", Dictionary{{"i", kHostEvents}});
    idle();

    EXPECT_EQ(handshakes().size(), c.handshakes);
    expectOneSession(stored, kHostEvents + 1);
  }
}

// The host clears the session while the launch's handshake is in flight: the next event posts a
// new handshake at once, and only its answer opens a session, whichever answer arrives first.
TEST_F(LaunchTest, ClearDuringTheLaunchHandshakeLeavesOneSession) {
  install("");
  test::StoredEvents stored;
  backEnd.answer(kAuthPath, kAcceptedHandshake.status, kAcceptedHandshake.body);
  backEnd.hold(kAuthPath);

  launch();
  ASSERT_TRUE(backEnd.waitForRequests(kAuthPath, 1));
  Corvane::clear();
  Corvane::logEvent("tap", Dictionary{{"i", kHostEvents}});
  ASSERT_TRUE(backEnd.waitForRequests(kAuthPath, 2));
  Corvane::logEvent("tap", Dictionary{{"i", kHostEvents + 1}});
  backEnd.release(kAuthPath);
  idle();

  EXPECT_EQ(handshakes().size(), 2u);
  expectOneSession(stored, kHostEvents + 2);
}

}  // namespace
}  // namespace corvane
