/*
 * Drives the Corvane facade end to end over a fake platform and a fake back end. The tests read
 * the platform's clock and user defaults, and the back end answers canned JSON per path and
 * records each request. CorvaneTest clears the session before and after each test, and its
 * TearDown also resets the facade's state and the crash handlers every start-up installs. signIn
 * answers the handshake path and authenticates straight against the fake back end, and idle runs
 * the fake clock until nothing is pending. Most tests start the SDK, run idle, then inspect stored
 * defaults, recorded requests or stored events; the last two reach the SDK through the runtime
 * class table.
 */
#include "corvane/corvane.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/crash/crash_handlers.h"
#include "core/crypto/common.h"
#include "core/identity/device_info.h"
#include "core/logging/logger.h"
#include "core/options/global_options.h"
#include "core/session/session_manager.h"
#include "corvane/ui/application.h"
#include "corvane/ui/window.h"
#include "platform/defaults/user_defaults.h"
#include "platform/runtime/class_table.h"
#include "sdk/facade_state.h"
#include "support/app_secret.h"
#include "support/dev_mode.h"
#include "support/fake_back_end.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"
#include "support/stored_events.h"
#include "support/user_interface_scope.h"

namespace corvane {
namespace {

using platform::runtime::ClassTable;
using platform::runtime::RuntimeValue;

constexpr const char* kPartnerCode = "PARTNER-1";
constexpr const char* kAuthPath = "/public/partner/auth";

class CorvaneTest : public testing::Test {
 protected:
  void SetUp() override {
    core::SessionManager::clear();
    // Drains events an earlier test stored, so tests that later take the stored events see only
    // their own.
    test::takeStoredEvents();
  }
  void TearDown() override {
    core::SessionManager::clear();
    // Resets the facade's state between tests, which the empty-partner-code test relies on when it
    // expects no options in force.
    sdk::FacadeState::reset();
    core::crash_handlers::restoreForTesting();  // every start-up installs them
  }

  // The handler in force for the signal.
  static void (*handlerOf(int signal))(int) {
    // Passing a null new action to sigaction only reads the current disposition; nothing is
    // changed.
    struct sigaction action = {};
    sigaction(signal, nullptr, &action);
    return action.sa_handler;
  }

  void signIn() {
    // The canned handshake answer: session s-1, token tok-0123456789, expiring in 3600 seconds.
    backEnd.answer(kAuthPath, 200,
                   R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s-1",)"
                   R"("token":"tok-0123456789","sessionExpireTimeInSeconds":3600}})");
    // Authenticates directly against the fake back end's URL without going through initSDK; the
    // idle that follows lets the handshake and its answer be handled before signIn returns.
    core::SessionManager::authWithBaseUrl(kPartnerCode, "", backEnd.baseUrl());
    idle();
  }

  // initSDK reads the base URL out of this secret; a text that is not one, such as "not a secret",
  // leaves the base URL empty.
  std::string secret() const { return test::makeAppSecret(backEnd.baseUrl(), kPartnerCode); }
  // An ASSERT failing here returns only from idle, so the calling test goes on and still reports
  // its own expectations.
  void idle() { ASSERT_TRUE(platform.time.runUntilIdle()); }
  // nullopt when the key was never written, which is how the tests tell "not saved" from a saved
  // empty text.
  std::optional<std::string> stored(const std::string& key) {
    return platform.userDefaults().string(key);
  }

  test::OptionsScope options;
  test::DevModeScope devMode{false};
  test::FakePlatform platform;
  test::FakeBackEnd backEnd;
};

TEST_F(CorvaneTest, AnEmptyPartnerCodeStartsNothingButTheCrashHandlers) {
  // Removes any installed handlers first, so that `before` is the state the comparison at the end
  // proves start-up changed.
  core::crash_handlers::restoreForTesting();
  auto before = handlerOf(SIGSEGV);
  // Turned on before the calls so that the check below shows none of the three start-ups turned it
  // off.
  Corvane::setDevMode(true);
  Corvane::initSDK("", secret());
  // Had this call gone through, its extra code would prefix the stored keys, as with
  // abcMMP_PartnerCode checked below.
  Corvane::initSDK("", "anything", "abc");
  auto given = std::make_shared<CorvaneOptions>();
  Corvane::initSDK("", secret(), given);
  // Gives any queued request the chance to go out before the back end is checked for none.
  idle();

  EXPECT_EQ(Corvane::globalOptions(), nullptr);
  EXPECT_TRUE(core::Logger::devMode()) << "the log switch keeps its value";
  EXPECT_FALSE(stored("MMP_PartnerCode").has_value());
  EXPECT_FALSE(stored("MMP_AppSecret").has_value());
  EXPECT_FALSE(stored("abcMMP_PartnerCode").has_value());
  EXPECT_TRUE(backEnd.requests().empty());
  EXPECT_EQ(core::SessionManager::baseUrl(), "");
  EXPECT_NE(handlerOf(SIGSEGV), before) << "the crash handlers are installed all the same";
  EXPECT_NE(handlerOf(SIGABRT), SIG_DFL);
}

TEST_F(CorvaneTest, AUserProfileGoesIntoTheDeviceRecordAndANonEmptyUserIdIsKept) {
  // An empty user id with a partial profile: name Ada, gender f, an email, age 36, country UK, and
  // the rest empty.
  UserInfo profile = UserInfo::create("", "Ada", "f", "ada@example.com", "", 36, "UK", "", "");
  Corvane::setUserInfo(profile);
  EXPECT_FALSE(stored("Vemora_MMP_UserID").has_value()) << "an empty user id is not saved";
  // Before any session start, the device record can only have come with the profile.
  Dictionary record = core::SessionManager::currentInfo();
  ASSERT_NE(record.find("name"), nullptr);
  EXPECT_EQ(*record.find("name")->text(), "Ada");
  EXPECT_EQ(record.find("age")->int32(), 36);
  Dictionary device = core::DeviceInfo::getDeviceInfo();
  // Every device-info key is kept in the record alongside the profile's keys.
  for (const auto& [key, value] : device) EXPECT_NE(record.find(key), nullptr) << key;
  // A profile's dictionary has nine keys, as the runtime test below shows, so a device record of,
  // say, 12 keys gives a merged record of 12 + 9 - 1 = 20.
  EXPECT_EQ(record.size(), device.size() + profile.toDictionary().size() - 1)
      << "the two share only userId";

  signIn();  // the upload needs a session
  // The upload waits one second after the change; advancing the clock by exactly that releases it.
  platform.time.advanceBy(1.0);
  idle();
  ASSERT_EQ(backEnd.requestsTo("/partner/device-info/update").size(), 1u)
      << "uploaded one second after the change";
  EXPECT_NE(backEnd.requestsTo("/partner/device-info/update")[0].body.find("\"Ada\""),
            std::string::npos);

  // A second profile, this time with a user id and most other fields empty.
  Corvane::setUserInfo(UserInfo::create("u-7", "Ada", "", "", "", 0, "", "", ""));
  EXPECT_EQ(stored("Vemora_MMP_UserID"), "u-7");
  EXPECT_EQ(*core::SessionManager::currentInfo().find("userId")->text(), "u-7")
      << "the profile's values win over the device record's";
  // Runs out the one-second delay that the second change started, within the test.
  platform.time.advanceBy(1.0);
  idle();
}

TEST_F(CorvaneTest, AHandledErrorWaitsForAuthenticationThenGoesAtOnce) {
  // Answered up front so that both sends below succeed whenever they happen.
  backEnd.answer("/partner/crash/log", 200, R"({"responseCode":200,"responseText":"OK"})");
  Corvane::recordError("PaymentFailed", "frame 1\nframe 2");
  // Even with the clock run out, nothing goes to the back end while no session exists.
  idle();
  EXPECT_TRUE(backEnd.requestsTo("/partner/crash/log").empty());
  EXPECT_NE(platform.userDefaults().string("VemoraMMP_last_crash").value_or(""), "")
      << "kept for after the next authentication";

  // signIn runs idle itself, so the kept report is already recorded when it returns.
  signIn();
  ASSERT_EQ(backEnd.requestsTo("/partner/crash/log").size(), 1u) << "the kept report goes now";
  Corvane::recordError("PaymentFailed", "frame 1\nframe 2");
  idle();
  std::vector<test::RecordedRequest> sent = backEnd.requestsTo("/partner/crash/log");
  ASSERT_EQ(sent.size(), 2u) << "an error after authentication goes at once";
  // The report carries the error's name only as its MD5 digest.
  EXPECT_EQ(sent.back().body.find("PaymentFailed"), std::string::npos) << "only the name's digest";
  EXPECT_NE(sent.back().body.find(core::Common::md5("PaymentFailed")), std::string::npos)
      << sent.back().body;
}

TEST_F(CorvaneTest, TheShortFormsCarryTheLogSwitchOverAndTheFullFormSetsIt) {
  // Each case sets the log switch, starts the SDK one way, and states what the switch and showLog
  // must read afterwards.
  struct Case {
    const char* name;
    bool devModeBefore;
    std::function<void(const std::string&)> start;
    bool devModeAfter;
  };
  // A fresh options object with showLog set and everything else left at its default.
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
  // All five start-ups run in one test with no teardown between them, so each starts over the last
  // one's state; setting the switch first keeps each case's starting point its own.
  for (const Case& c : cases) {
    Corvane::setDevMode(c.devModeBefore);
    c.start(secret());
    // The two-text and extra-code forms keep the switch as it was; an options object sets it from
    // showLog.
    EXPECT_EQ(core::Logger::devMode(), c.devModeAfter) << c.name;
    ASSERT_NE(Corvane::globalOptions(), nullptr) << c.name;
    EXPECT_EQ(Corvane::globalOptions()->showLog(), c.devModeAfter) << c.name;
    // withShowLog never sets autoTrackingScreen, so this shows it is on by default both for given
    // options and for those the short forms put in force.
    EXPECT_TRUE(Corvane::globalOptions()->autoTrackingScreen()) << c.name;
  }
  idle();
}

TEST_F(CorvaneTest, StartUpStoresTheCredentialsUnderTheExtraCodeAndAuthenticates) {
  // Answered before start-up, which sends the handshake once the clock is run.
  backEnd.answer(kAuthPath, 200,
                 R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s-1",)"
                 R"("token":"tok-0123456789","sessionExpireTimeInSeconds":3600}})");
  // The extra code "abc" prefixes each stored key and is appended to the app id.
  Corvane::initSDK(kPartnerCode, secret(), "abc");

  EXPECT_EQ(stored("abcMMP_PartnerCode"), kPartnerCode);
  EXPECT_EQ(stored("abcMMP_AppSecret"), secret());
  EXPECT_FALSE(stored("MMP_PartnerCode").has_value());
  EXPECT_EQ(core::currentExtraCode(), "abc");
  // Set at once from the decrypted secret, before any request goes out.
  EXPECT_EQ(core::SessionManager::baseUrl(), backEnd.baseUrl());
  idle();
  ASSERT_EQ(backEnd.requestsTo(kAuthPath).size(), 1u);
  // The host identifier com.example.host is joined to the extra code with a dot; the body is
  // matched as text, spacing included.
  EXPECT_NE(backEnd.requestsTo(kAuthPath)[0].body.find("\"appId\": \"com.example.host.abc\""),
            std::string::npos)
      << backEnd.requestsTo(kAuthPath)[0].body;
  // The token from the canned answer is in force once idle has handled the answer.
  EXPECT_EQ(core::SessionManager::currentToken(), "tok-0123456789");
}

TEST_F(CorvaneTest, TheOptionsInForceAreTheHostsVeryObject) {
  auto given = std::make_shared<CorvaneOptions>();
  given->setExtraCode("first");
  // A secret that does not decrypt still lets the options be taken.
  Corvane::initSDK(kPartnerCode, "not a secret", given);
  // The very pointer that was given, not a copy.
  EXPECT_EQ(Corvane::globalOptions(), given);
  EXPECT_EQ(core::SessionManager::baseUrl(), "") << "a secret that does not decrypt";

  // Changing the host's object afterwards changes the extra code the SDK reads, since it holds
  // that same object.
  given->setExtraCode("later");
  EXPECT_EQ(core::currentExtraCode(), "later");
  Corvane::clear();
  EXPECT_EQ(Corvane::globalOptions(), given) << "clearing keeps the options";

  // With a null pointer, the earlier options with extra code "later" are not kept: the defaults
  // read an empty extra code.
  Corvane::initSDK(kPartnerCode, "not a secret", std::shared_ptr<CorvaneOptions>());
  ASSERT_NE(Corvane::globalOptions(), nullptr) << "no options object means the defaults";
  EXPECT_EQ(Corvane::globalOptions()->extraCode(), "");
  idle();
}

TEST_F(CorvaneTest, StartUpAttachesScreenTrackingOnlyWhenAskedAndAKeyWindowExists) {
  test::UserInterfaceScope userInterface;
  auto window = std::make_shared<ui::Window>(ui::Rect{{0, 0}, {390, 844}});
  window->setRootViewController(std::make_shared<ui::ViewController>());
  // The screens tracked when the app becomes active with a newly presented controller.
  auto presentAndActivate = [&] {
    // Records events stored from here on, so newData counts only the screens this activation
    // tracked.
    test::StoredEvents events;
    auto top = window->rootViewController();
    while (top->presentedViewController() != nullptr) top = top->presentedViewController();
    top->present(std::make_shared<ui::ViewController>());
    ui::Application::shared().becomeActive();
    // Runs the main queue so that work the activation posted there is done before counting.
    platform.time.runMainQueue();
    return events.newData("qvt_mmp_screen_view").size();
  };
  auto options = [](bool autoTracking) {
    auto made = std::make_shared<CorvaneOptions>();
    made->setAutoTrackingScreen(autoTracking);
    return made;
  };

  // Started while the window is not yet key, so no observer is attached.
  Corvane::initSDK(kPartnerCode, "not a secret");
  window->makeKeyAndVisible();
  EXPECT_EQ(presentAndActivate(), 0u) << "no key window at start-up: tracking stays off";

  Corvane::initSDK(kPartnerCode, "not a secret", options(false));
  EXPECT_EQ(presentAndActivate(), 0u) << "not asked for";

  // Asked for, and with a key window in place: each activation now tracks one screen.
  Corvane::initSDK(kPartnerCode, "not a secret", options(true));
  EXPECT_EQ(presentAndActivate(), 1u);
  EXPECT_EQ(presentAndActivate(), 1u) << "the observer outlives the start-up call";

  // A short-form start-up with a key window attaches afresh; the count stays at one, not two.
  Corvane::initSDK(kPartnerCode, "not a secret", "again");
  EXPECT_EQ(presentAndActivate(), 1u) << "a second start-up replaces the observer";

  // Without a key window again, the next start-up leaves the previous observer in place.
  window->resignKeyWindow();
  Corvane::initSDK(kPartnerCode, "not a secret");
  window->makeKeyAndVisible();
  EXPECT_EQ(presentAndActivate(), 1u) << "a start-up without a key window keeps the one attached";
  idle();
}

TEST_F(CorvaneTest, EachTrackingCallStoresItsEvent) {
  Corvane::logEvent("plain");
  Corvane::logEvent("with data", Dictionary{{"k", 1}});
  Corvane::setCurrentScreen("Home");
  // The data's own "amount" gives way to the amount argument and keeps its place ahead of orderId
  // and currency; with no data, as for o-2, the keys come as orderId, amount, currency, and a zero
  // amount is written 0.0.
  Corvane::setRevenue("o-1", 9.5, "EUR", Dictionary{{"amount", "ten"}, {"k", "v"}});
  Corvane::setRevenue("o-2", 0, "", std::nullopt);
  // One product with only an id, a name and an image; the price defaults to an empty text, the
  // quantity to 1 and the categories to none.
  Corvane::setProductList("cart", {ProductItem("p-1", "Shoe", "shoe.png")});

  using Event = std::pair<std::string, std::string>;
  // Returns each stored event as its name and JSON text, in storing order; the product list is
  // nested as a JSON string under "products".
  EXPECT_EQ(test::takeStoredEvents(),
            (std::vector<Event>{
                {"plain", "{}"},
                {"with data", R"({"k":1})"},
                {"qvt_mmp_screen_view", R"({"screen_name":"Home"})"},
                {"qvt_mmp_revenue", R"({"amount":9.5,"k":"v","orderId":"o-1","currency":"EUR"})"},
                {"qvt_mmp_revenue", R"({"orderId":"o-2","amount":0.0,"currency":""})"},
                {"qvt_mmp_products",
                 R"({"products":"{\"products\":[{\"p_name\":\"Shoe\",\"p_id\":\"p-1\",)"
                 R"(\"p_img\":\"shoe.png\",\"p_price\":\"\",\"p_quantity\":1,)"
                 R"(\"p_categories\":[]}],\"p_group\":\"cart\"}"})"},
            }));
  idle();
}

TEST_F(CorvaneTest, FlagsAreCreatedWithTheSdksSourceAndReadByKeyOrPage) {
  // Only the base URL matters here; the handshake path has no canned answer.
  core::SessionManager::authWithBaseUrl(kPartnerCode, "", backEnd.baseUrl());
  backEnd.answer("/partner/flag-config/create-flag", 200, "{}");
  backEnd.answer("/partner/flag-config/search-flags", 200,
                 R"({"data":{"items":[{"flag_key":"dark","flag_value":"on"}],"totalRecords":1}})");
  std::vector<FlagData> results;
  // Each of the three calls below hands its callback one result, which is collected in call order.
  Corvane::setFlag("dark", "on", "dark mode", [&](FlagData data) { results.push_back(data); });
  idle();
  Corvane::getFlags("dark", 20, 0, [&](FlagData data) { results.push_back(data); });
  idle();
  // The key-less form goes to get-flags and passes a negative offset through unchanged.
  Corvane::getFlags(5, -1, [&](FlagData data) { results.push_back(data); });
  idle();

  std::vector<test::RecordedRequest> created =
      backEnd.requestsTo("/partner/flag-config/create-flag");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_NE(created[0].body.find(R"("created_by_source": "ios_sdk")"), std::string::npos)
      << created[0].body;
  std::vector<test::RecordedRequest> searched =
      backEnd.requestsTo("/partner/flag-config/search-flags");
  ASSERT_EQ(searched.size(), 1u);
  EXPECT_EQ(searched[0].query,
            (test::Fields{{"flag_key", "dark"}, {"limit", "20"}, {"offset", "0"}}));
  std::vector<test::RecordedRequest> listed = backEnd.requestsTo("/partner/flag-config/get-flags");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].query, (test::Fields{{"limit", "5"}, {"offset", "-1"}}));
  ASSERT_EQ(results.size(), 3u);
  EXPECT_TRUE(results[0].success());
  // The search answer carries no responseText, yet the result reports "Success".
  EXPECT_EQ(results[1].message(), "Success");
}

TEST_F(CorvaneTest, AUserProfileMadeThroughTheRuntimeTakesNullTextsAsEmpty) {
  const platform::runtime::RuntimeClass* user = ClassTable::shared().find("UserInfo");
  ASSERT_NE(user, nullptr);
  // Nine arguments in selector order, all "x" to begin with.
  std::vector<RuntimeValue> arguments(9, RuntimeValue::text("x"));
  arguments[0] = RuntimeValue::text("u-1");
  // A null name, which the profile holds as an empty text.
  arguments[1] = RuntimeValue::null();
  arguments[5] = RuntimeValue::int32(30);
  platform::runtime::Outcome made = user->makeInstance(
      "initWithUserId:name:gender:email:phone:age:country:city:deviceToken:", arguments);
  ASSERT_TRUE(made.ok()) << made.message;
  ASSERT_NE(made.value.object(), nullptr);
  platform::runtime::Object& profile = **made.value.object();
  // A null city set after construction also becomes empty.
  EXPECT_TRUE(
      platform::runtime::RuntimeClass::sendToObject(profile, "setCity:", {RuntimeValue::null()})
          .ok());
  platform::runtime::Outcome form =
      platform::runtime::RuntimeClass::sendToObject(profile, "toDictionary", {});
  ASSERT_NE(form.value.dictionary(), nullptr);
  // The device token comes out under the key firebaseToken.
  EXPECT_EQ(
      Value(*form.value.dictionary()).description(),
      R"(["userId": "u-1", "name": "", "gender": "x", "email": "x", "phone": "x", "age": 30, )"
      R"("country": "x", "city": "", "firebaseToken": "x"])");

  EXPECT_EQ(ClassTable::shared().find("ProductItem")->makeInstance("init", {}).status,
            platform::runtime::Status::kUnknownSelector)
      << "a product has no registered initialiser";
  // A null category name becomes an empty c_name.
  platform::runtime::Outcome category =
      ClassTable::shared()
          .find("ProductCategory")
          ->makeInstance("initWithCategoryId:categoryName:",
                         {RuntimeValue::text("c-1"), RuntimeValue::null()});
  ASSERT_NE(category.value.object(), nullptr);
  EXPECT_EQ(Value(*platform::runtime::RuntimeClass::sendToObject(**category.value.object(),
                                                                 "toDictionary", {})
                       .value.dictionary())
                .description(),
            R"(["c_id": "c-1", "c_name": ""])");
}

TEST_F(CorvaneTest, TheRuntimeReachesTheFacadeWithNullTextsAsEmptyTexts) {
  const platform::runtime::RuntimeClass* facade = ClassTable::shared().find("Corvane");
  ASSERT_NE(facade, nullptr);
  // The class can be instantiated through the runtime with plain init.
  EXPECT_TRUE(facade->makeInstance("init", {}).ok());
  // A null screen name becomes an empty screen_name in the stored event.
  EXPECT_TRUE(facade->sendToClass("setCurrentScreen:", {RuntimeValue::null()}).ok());
  // A null order id becomes empty, and a null data dictionary adds no keys.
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
    EXPECT_EQ(facade->sendToClass(selector, {}).status, platform::runtime::Status::kUnknownSelector)
        << selector;
  }

  using Event = std::pair<std::string, std::string>;
  EXPECT_EQ(test::takeStoredEvents(),
            (std::vector<Event>{
                {"qvt_mmp_screen_view", R"({"screen_name":""})"},
                {"qvt_mmp_revenue", R"({"orderId":"","amount":1.5,"currency":"USD"})"},
            }));
  // A null app secret under the extra code rt: the start-up still succeeds and stores an empty
  // secret under the prefixed key.
  EXPECT_TRUE(facade
                  ->sendToClass("initSDKWithPartnerCode:appSecret:extra:",
                                {RuntimeValue::text(kPartnerCode), RuntimeValue::null(),
                                 RuntimeValue::text("rt")})
                  .ok());
  EXPECT_EQ(stored("rtMMP_AppSecret"), "");
  idle();
}

}  // namespace
}  // namespace corvane
