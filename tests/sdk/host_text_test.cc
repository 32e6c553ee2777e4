// Texts a host hands the SDK that are not UTF-8 are repaired where they enter, so that nothing
// stored or sent later fails to encode.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "core/crash/crash_handlers.h"
#include "core/events/tracking_event.h"
#include "core/session/session_manager.h"
#include "corvane/corvane.h"
#include "corvane/corvane_deep_link_delegate.h"
#include "corvane/crashlytics.h"
#include "corvane/deep_link_builder.h"
#include "corvane/deep_link_handler.h"
#include "deeplink/deep_link_state.h"
#include "sdk/facade_state.h"
#include "support/dev_mode.h"
#include "support/fake_back_end.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"
#include "support/stored_events.h"

namespace corvane {
namespace {

// The replacement character as raw UTF-8 bytes. The next constant is the same character as a JSON
// escape, so a repair is seen whether it shows in a stored text or inside an escaped request body.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::string_view kJsonEscapedReplacement = "\\ufffd";

// Each case starts from an authenticated session, so its calls reach the event store and the back
// end at once. requestsBefore marks where the fixture's own handshake traffic ends, so textsLeft
// judges only what the case itself caused.
class HostTextTest : public testing::Test {
 protected:
  void SetUp() override {
    core::SessionManager::clear();
    deeplink::resetHandlerState();
    deeplink::resetSharedDelegate();
    test::takeStoredEvents();
    backEnd.answer("/public/partner/auth", 200,
                   R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s-1",)"
                   R"("token":"tok-0123456789","sessionExpireTimeInSeconds":3600}})");
    // The secret is empty and the base URL is the fake back end's. The answer registered above
    // opens the session once idle() runs the posted work.
    core::SessionManager::authWithBaseUrl("PARTNER-1", "", backEnd.baseUrl());
    // Runs the handshake and everything it starts on the fake clock. The events this stores are
    // drained on the next line, so the first case counts none of them.
    idle();
    test::takeStoredEvents();  // the session start's own events
    requestsBefore = backEnd.requests().size();
  }
  void TearDown() override {
    core::SessionManager::clear();
    sdk::FacadeState::reset();
    deeplink::resetHandlerState();
    deeplink::resetSharedDelegate();
    core::crash_handlers::restoreForTesting();
  }
  // An ASSERT inside a void helper fails the test but only returns from idle(), so the caller
  // carries on. This turns a clock that never settles into a failure rather than a hang.
  void idle() { ASSERT_TRUE(platform.time.runUntilIdle()); }

  // Every text the call left in the event store or sent to the back end.
  std::vector<std::string> textsLeft() {
    std::vector<std::string> texts;
    // Taking the stored events empties the store, as SetUp relies on, so each call sees only the
    // events added since the last one.
    for (const auto& [name, data] : test::takeStoredEvents()) {
      texts.push_back(name);
      texts.push_back(data);
    }
    std::vector<test::RecordedRequest> requests = backEnd.requests();
    for (size_t i = requestsBefore; i < requests.size(); ++i) {
      texts.push_back(requests[i].body);
      // Query pairs are checked as key=value text, so a bad byte in either half fails the UTF-8
      // check.
      for (const auto& [key, value] : requests[i].query) texts.push_back(key + "=" + value);
    }
    return texts;
  }

  test::OptionsScope options;
  test::DevModeScope devMode{false};
  test::FakePlatform platform;
  test::FakeBackEnd backEnd;
  size_t requestsBefore = 0;
};

TEST_F(HostTextTest, EveryEntryRepairsTextThatIsNotUtf8) {
  std::vector<std::string> linksHandedToHost;
  struct Case {
    const char* entry;
    std::function<void()> call;
  };
  // Each case feeds one public entry bytes that cannot stand in UTF-8: a lone 0xff or 0xfe, a
  // Latin-1 0xe9, or the lead byte 0xc3 with no continuation.
  const Case cases[] = {
      {"logEvent's name", [] { Corvane::logEvent("ev\xff"); }},
      {"logEvent's data",
       [] {
         Corvane::logEvent("ev", Dictionary{{"k\xfe", List{"caf\xe9"}}});
       }},
      {"setCurrentScreen", [] { Corvane::setCurrentScreen("Caf\xe9"); }},
      {"setRevenue",
       [] {
         Corvane::setRevenue("o\xff", 1, "EU\xc3", Dictionary{{"n", "\xe9"}});
       }},
      {"setProductList",
       [] {
         Corvane::setProductList("cart\xff", {ProductItem("p-1", "Sh\xe9", "i", "", 1,
                                                          {ProductCategory("c", "\xff")})});
       }},
      {"setUserInfo's profile",
       [this] {
         Corvane::setUserInfo(UserInfo::create("u-1", "Jos\xe9", "", "", "", 0, "", "", ""));
         platform.time.advanceBy(1.0);  // the device record's debounce
       }},
      {"setUserInfo's user id, carried by every event",
       [] {
         Corvane::setUserInfo(UserInfo::create("u\xff", "", "", "", "", 0, "", "", ""));
         // The user id only reaches the store inside a later event, so an event is logged to carry
         // it.
         Corvane::logEvent("ev");
       }},
      {"setFlag", [] { Corvane::setFlag("k\xff", "v\xfe", "d\xe9", [](FlagData) {}); }},
      {"getFlags", [] { Corvane::getFlags("k\xff", 1, 0, [](FlagData) {}); }},
      {"recordError", [] { Corvane::recordError("n\xff", "frame \xe9"); }},
      {"Crashlytics::recordError", [] { Crashlytics::recordError("n", "\xc3"); }},
      {"DeepLinkBuilder::createShortLink",
       [] {
         DeepLinkBuilder().createShortLink("https://x/caf\xe9", "n\xff", "c", [](auto, auto) {});
       }},
      {"DeepLinkBuilder's parameters",
       [] {
         DeepLinkBuilder builder;
         builder.corvaneParameters = std::make_shared<DeepLinkCorvaneParameters>(
             "n\xff", "s", std::nullopt, std::nullopt, std::nullopt, std::nullopt);
         builder.corvaneParameters->addCustomParam("k\xe9", "v\xe9");
         builder.createLink([](auto, auto) {});
       }},
      {"DeepLinkBuilder::createLink with a dictionary",
       [] {
         DeepLinkBuilder().createLink(Dictionary{{"k", "\xff"}}, [](auto, auto) {});
       }},
      {"the delegate's open URL, then a session start",
       [&] {
         // The opened link goes to the host's callback and into the next session start. The
         // session is cleared and authenticated again so that start happens within this case.
         Corvane::handleDeeplink(
             [&](const std::string& link) { linksHandedToHost.push_back(link); });
         CorvaneDeepLinkDelegate::shared().application("app://caf\xe9");
         core::SessionManager::clear();
         core::SessionManager::authWithBaseUrl("PARTNER-1", "", backEnd.baseUrl());
       }},
      {"the delegate's universal link",
       [] {
         CorvaneDeepLinkDelegate::shared().handleUniversalLink("https://s/caf\xe9",
                                                               [](auto, auto, auto) {});
       }},
      {"DeepLinkHandler::setDeepLink, then an event",
       [] {
         DeepLinkHandler::setDeepLink("app://\xff");
         Corvane::logEvent("ev", Dictionary{{"link", DeepLinkHandler::getLastDeepLink()}});
       }},
  };
  // After each case every text it left must be valid UTF-8 and at least one must show the repair.
  // requestsBefore then moves past this case's requests, so the next case is judged alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    c.call();
    idle();
    std::vector<std::string> texts = textsLeft();
    bool repaired = false;
    for (const std::string& text : texts) {
      EXPECT_TRUE(text::isValidUtf8(text)) << testing::PrintToString(text);
      repaired = repaired || text.find(kReplacement) != std::string::npos ||
                 text.find(kJsonEscapedReplacement) != std::string::npos;
    }
    EXPECT_TRUE(repaired) << "nothing carried the replacement character";
    requestsBefore = backEnd.requests().size();
  }
  for (const std::string& link : linksHandedToHost) {
    EXPECT_TRUE(text::isValidUtf8(link)) << testing::PrintToString(link);
  }
  // Keeps the loop above from passing vacuously if the delegate never handed a link to the host.
  EXPECT_FALSE(linksHandedToHost.empty());
}

}  // namespace
}  // namespace corvane
