/*
 * Tests the public Corvane facade against a fake platform and a fake back end. It covers what each
 * initSDK form stores, authenticates and does to the log switch, and that the options in force are
 * the host's own object. It also checks the events each tracking call stores and which selectors
 * the runtime class table routes to the facade. The fixture clears session state and drains stored
 * events before each test, and resets session and facade state after it, so no test sees another's
 * options or events. Most tests end with idle() so work queued on the fake clock runs before
 * teardown.
 */
#include "corvane/corvane.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/facade/facade_state.h"
#include "core/logging/logger.h"
#include "core/options/global_options.h"
#include "core/session/session_manager.h"
#include "platform/defaults/user_defaults.h"
#include "platform/runtime/class_table.h"
#include "support/app_secret.h"
#include "support/dev_mode.h"
#include "support/fake_back_end.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"
#include "support/stored_events.h"

namespace corvane {
namespace {

using platform::runtime::ClassTable;
using platform::runtime::RuntimeValue;

constexpr const char* kPartnerCode = "PARTNER-1";
constexpr const char* kAuthPath = "/public/partner/auth";

class CorvaneTest : public testing::Test {
 protected:
  void SetUp() override {
    // Draining the stored events here means a later takeStoredEvents() returns only what this test
    // produced.
    core::SessionManager::clear();
    test::takeStoredEvents();
  }
  void TearDown() override {
    core::SessionManager::clear();
    // Without this reset, the options installed by one test would still be returned by
    // globalOptions() in the next.
    core::FacadeState::reset();
  }

  // The facade reads its base URL out of this secret, so a start-up with it points the session at
  // the fake back end, as the credentials test checks.
  std::string secret() const { return test::makeAppSecret(backEnd.baseUrl(), kPartnerCode); }
  // Fails the test if the fake clock cannot drain its queued work.
  void idle() { ASSERT_TRUE(platform.time.runUntilIdle()); }
  std::optional<std::string> stored(const std::string& key) {
    return platform.userDefaults().string(key);
  }

  test::OptionsScope options;
  // The log switch starts each test off; the scope is built before, and destroyed after, the
  // platform and back end declared below it.
  test::DevModeScope devMode{false};
  test::FakePlatform platform;
  test::FakeBackEnd backEnd;
};

// All three initSDK forms with an empty partner code must leave no trace: no options, no stored
// keys, no requests and no base URL.
TEST_F(CorvaneTest, AnEmptyPartnerCodeStartsNothing) {
  Corvane::setDevMode(true);
  Corvane::initSDK("", secret());
  Corvane::initSDK("", "anything", "abc");
  auto given = std::make_shared<CorvaneOptions>();
  Corvane::initSDK("", secret(), given);
  idle();

  EXPECT_EQ(Corvane::globalOptions(), nullptr);
  EXPECT_TRUE(core::Logger::devMode()) << "the log switch keeps its value";
  EXPECT_FALSE(stored("MMP_PartnerCode").has_value());
  EXPECT_FALSE(stored("MMP_AppSecret").has_value());
  EXPECT_FALSE(stored("abcMMP_PartnerCode").has_value());
  EXPECT_TRUE(backEnd.requests().empty());
  EXPECT_EQ(core::SessionManager::baseUrl(), "");
}

// Short forms keep whatever setDevMode set, while the options form takes showLog from the options;
// screen auto-tracking defaults to on in every case.
TEST_F(CorvaneTest, TheShortFormsCarryTheLogSwitchOverAndTheFullFormSetsIt) {
  struct Case {
    const char* name;
    bool devModeBefore;
    std::function<void(const std::string&)> start;
    bool devModeAfter;
  };
  auto withShowLog = [](bool showLog) {
    auto options = std::make_shared<CorvaneOptions>();
    options->setShowLog(showLog);
    return options;
  };
  std::vector<Case> cases = {
      {"two texts, log on", true, [](const std::string& s) { Corvane::initSDK(kPartnerCode, s); },
       true},
      {"two texts, log off", false, [](const std::string& s) { Corvane::initSDK(kPartnerCode, s); },
       false},
      {"extra, log on", true, [](const std::string& s) { Corvane::initSDK(kPartnerCode, s, "x"); },
       true},
      {"options without showLog", true,
       [&](const std::string& s) { Corvane::initSDK(kPartnerCode, s, withShowLog(false)); }, false},
      {"options with showLog", false,
       [&](const std::string& s) { Corvane::initSDK(kPartnerCode, s, withShowLog(true)); }, true},
  };
  // The cases restart the SDK one after another without clearing, so each expectation must hold
  // for a repeated start-up too.
  for (const Case& c : cases) {
    Corvane::setDevMode(c.devModeBefore);
    c.start(secret());
    EXPECT_EQ(core::Logger::devMode(), c.devModeAfter) << c.name;
    ASSERT_NE(Corvane::globalOptions(), nullptr) << c.name;
    EXPECT_EQ(Corvane::globalOptions()->showLog(), c.devModeAfter) << c.name;
    EXPECT_TRUE(Corvane::globalOptions()->autoTrackingScreen()) << c.name;
  }
  idle();
}

// The extra code prefixes the storage keys, for example "abc" gives "abcMMP_PartnerCode", and it
// ends the app id sent for authentication.
TEST_F(CorvaneTest, StartUpStoresTheCredentialsUnderTheExtraCodeAndAuthenticates) {
  backEnd.answer(kAuthPath, 200,
                 R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s-1",)"
                 R"("token":"tok-0123456789","sessionExpireTimeInSeconds":3600}})");
  Corvane::initSDK(kPartnerCode, secret(), "abc");

  EXPECT_EQ(stored("abcMMP_PartnerCode"), kPartnerCode);
  EXPECT_EQ(stored("abcMMP_AppSecret"), secret());
  EXPECT_FALSE(stored("MMP_PartnerCode").has_value());
  EXPECT_EQ(core::currentExtraCode(), "abc");
  EXPECT_EQ(core::SessionManager::baseUrl(), backEnd.baseUrl());
  // Authentication runs as queued work, so the request and the token only appear after the clock
  // is drained.
  idle();
  ASSERT_EQ(backEnd.requestsTo(kAuthPath).size(), 1u);
  EXPECT_NE(backEnd.requestsTo(kAuthPath)[0].body.find("\"appId\": \"com.example.host.abc\""),
            std::string::npos)
      << backEnd.requestsTo(kAuthPath)[0].body;
  EXPECT_EQ(core::SessionManager::currentToken(), "tok-0123456789");
}

// globalOptions() hands back the very shared pointer given, so a later change to it, such as the
// new extra code, is seen at once.
TEST_F(CorvaneTest, TheOptionsInForceAreTheHostsVeryObject) {
  auto given = std::make_shared<CorvaneOptions>();
  given->setExtraCode("first");
  Corvane::initSDK(kPartnerCode, "not a secret", given);
  EXPECT_EQ(Corvane::globalOptions(), given);
  // A secret that cannot be read still installs the options but leaves the base URL empty.
  EXPECT_EQ(core::SessionManager::baseUrl(), "") << "a secret that does not decrypt";

  given->setExtraCode("later");
  EXPECT_EQ(core::currentExtraCode(), "later");
  Corvane::clear();
  EXPECT_EQ(Corvane::globalOptions(), given) << "clearing keeps the options";

  // A null options pointer falls back to defaults, whose extra code is empty.
  Corvane::initSDK(kPartnerCode, "not a secret", std::shared_ptr<CorvaneOptions>());
  ASSERT_NE(Corvane::globalOptions(), nullptr) << "no options object means the defaults";
  EXPECT_EQ(Corvane::globalOptions()->extraCode(), "");
  idle();
}

// Events are stored at the call, before idle().
TEST_F(CorvaneTest, EachTrackingCallStoresItsEvent) {
  Corvane::logEvent("plain");
  Corvane::logEvent("with data", Dictionary{{"k", 1}});
  Corvane::setCurrentScreen("Home");
  Corvane::setRevenue("o-1", 9.5, "EUR", Dictionary{{"amount", "ten"}, {"k", "v"}});
  Corvane::setRevenue("o-2", 0, "", std::nullopt);

  using Event = std::pair<std::string, std::string>;
  // Custom data keys come first, and the revenue fields overwrite any same-named data key in
  // place, as 9.5 replacing "ten" shows; without data the order is orderId, amount, currency, with
  // a zero amount written as 0.0.
  EXPECT_EQ(test::takeStoredEvents(),
            (std::vector<Event>{
                {"plain", "{}"},
                {"with data", R"({"k":1})"},
                {"qvt_mmp_screen_view", R"({"screen_name":"Home"})"},
                {"qvt_mmp_revenue", R"({"amount":9.5,"k":"v","orderId":"o-1","currency":"EUR"})"},
                {"qvt_mmp_revenue", R"({"orderId":"o-2","amount":0.0,"currency":""})"},
            }));
  idle();
}

// Null runtime texts reach the facade as empty strings, both in stored events and in the stored
// secret.
TEST_F(CorvaneTest, TheRuntimeReachesTheFacadeWithNullTextsAsEmptyTexts) {
  const platform::runtime::RuntimeClass* facade = ClassTable::shared().find("Corvane");
  ASSERT_NE(facade, nullptr);
  EXPECT_TRUE(facade->makeInstance("init", {}).ok());
  EXPECT_TRUE(facade->sendToClass("setCurrentScreen:", {RuntimeValue::null()}).ok());
  EXPECT_TRUE(facade
                  ->sendToClass("setRevenueWithOrderId:amount:currency:data:",
                                {RuntimeValue::null(), RuntimeValue::real(1.5),
                                 RuntimeValue::text("USD"), RuntimeValue::null()})
                  .ok());
  EXPECT_TRUE(facade->sendToClass("setDevMode:", {RuntimeValue::boolean(true)}).ok());
  EXPECT_TRUE(core::Logger::devMode());

  // Operations the facade leaves unregistered are not in the table.
  for (const char* selector : {"initSDKWithPartnerCode:appSecret:options:", "setUserInfo:",
                               "setProductListWithListName:products:", "globalOptions"}) {
    // Unregistered selectors are told apart from failed calls by the kUnknownSelector status,
    // whatever the arguments.
    EXPECT_EQ(facade->sendToClass(selector, {}).status, platform::runtime::Status::kUnknownSelector)
        << selector;
  }

  using Event = std::pair<std::string, std::string>;
  EXPECT_EQ(test::takeStoredEvents(),
            (std::vector<Event>{
                {"qvt_mmp_screen_view", R"({"screen_name":""})"},
                {"qvt_mmp_revenue", R"({"orderId":"","amount":1.5,"currency":"USD"})"},
            }));
  EXPECT_TRUE(facade
                  ->sendToClass("initSDKWithPartnerCode:appSecret:extra:",
                                {RuntimeValue::text(kPartnerCode), RuntimeValue::null(),
                                 RuntimeValue::text("rt")})
                  .ok());
  // The null secret is stored as an empty text under the "rt"-prefixed key.
  EXPECT_EQ(stored("rtMMP_AppSecret"), "");
  idle();
}

}  // namespace
}  // namespace corvane
