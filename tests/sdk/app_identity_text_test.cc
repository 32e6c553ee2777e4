// An app identity that is not UTF-8 (a bundle identifier or short version the host declares, an
// extraCode) reaches the back end as valid UTF-8, U+FFFD in place of each ill-formed sequence, on
// every road it takes: the handshake and its signature, the key prefix the signature reads the
// partner code back under, the events stored and fetched by app id, the device record and a
// handled error.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/crash/crash_handlers.h"
#include "core/crypto/common.h"
#include "core/session/session_manager.h"
#include "corvane/corvane.h"
#include "corvane/host_app.h"
#include "corvane_signing_salt.h"
#include "platform/device/bundle.h"
#include "platform/device/host_declarations.h"
#include "sdk/facade_state.h"
#include "support/app_secret.h"
#include "support/dev_mode.h"
#include "support/fake_back_end.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"

namespace corvane {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";
constexpr const char* kPartnerCode = "PARTNER-1";
constexpr const char* kAuthPath = "/public/partner/auth";
constexpr const char* kEventsPath = "/partner/event/log";
constexpr const char* kDeviceRecordPath = "/partner/device-info/update";
constexpr const char* kCrashPath = "/partner/crash/log";
constexpr int kHostEvents = 20;

// The fake platform with the real Linux bundle, so that the SDK reads what the host declares.
class DeclaredBundlePlatform : public test::FakePlatform {
 public:
  platform::Bundle& bundle() override { return platform::linuxBundle(); }
};

// The JSON object a request carried; empty when it carried none.
Dictionary bodyOf(const test::RecordedRequest& request) {
  Result<Value> body = json::read(request.body);
  const Dictionary* object = body ? body.value().dictionary() : nullptr;
  return object != nullptr ? *object : Dictionary{};
}

std::string textOf(const Dictionary& object, std::string_view key) {
  const Value* value = object.find(key);
  const std::string* text = value != nullptr ? value->text() : nullptr;
  return text != nullptr ? *text : "<no text>";
}

// The signature of a handshake as the back end checks it: over the texts the body carries.
std::string signatureFor(const test::RecordedRequest& handshake) {
  Dictionary body = bodyOf(handshake);
  std::string digest = core::Common::sha256(
      textOf(body, "partnerCode") + textOf(body, "appId") + textOf(body, "deviceId") +
      handshake.header("t").value_or("") + core::kSigningSalt);
  return digest.substr(digest.size() - 10) + digest.substr(0, 10);
}

struct Case {
  const char* name;
  std::string identifier;
  std::string version;
  // Starts the SDK with this app secret, and with the extraCode under test.
  std::function<void(const std::string&)> start;
  // What the back end must read.
  std::string appId;
  std::string appVersion;
  std::string keyPrefix;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"BundleIdentifier", "com.example.caf\xe9", "1.0",
     [](const std::string& secret) { Corvane::initSDK(kPartnerCode, secret); },
     "com.example.caf" + kReplacement, "1.0", ""},
    {"ShortVersion", "com.example.host", "2.0\xff",
     [](const std::string& secret) { Corvane::initSDK(kPartnerCode, secret); }, "com.example.host",
     "2.0" + kReplacement, ""},
    {"ExtraCodeGivenToInitSdk", "com.example.host", "1.0",
     [](const std::string& secret) { Corvane::initSDK(kPartnerCode, secret, "beta\xc3"); },
     "com.example.host.beta" + kReplacement, "1.0", "beta" + kReplacement},
    {"ExtraCodeSetOnTheOptions", "com.example.host", "1.0",
     [](const std::string& secret) {
       auto options = std::make_shared<CorvaneOptions>();
       options->setExtraCode("\xf0\x9f");  // a four-byte sequence cut short: one U+FFFD
       Corvane::initSDK(kPartnerCode, secret, options);
     },
     "com.example.host." + kReplacement, "1.0", kReplacement},
};

// One launch of a new installation per case (a process of its own under CTest, as every start-up
// publishes the crash-time writer of its user defaults for the rest of the process).
class AppIdentityText : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    platform::host_declarations::resetForTesting();
    backEnd.answer(kAuthPath, 200,
                   R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s-1",)"
                   R"("token":"tok-0123456789","sessionExpireTimeInSeconds":3600}})");
    for (const char* path : {kEventsPath, kDeviceRecordPath, kCrashPath}) {
      backEnd.answer(path, 200, R"({"responseCode":200,"responseText":"OK"})");
    }
  }
  void TearDown() override {
    core::SessionManager::clear();
    sdk::FacadeState::reset();
    core::crash_handlers::restoreForTesting();  // every start-up installs them
    platform::host_declarations::resetForTesting();
  }
  void idle() { ASSERT_TRUE(platform.time.runUntilIdle()); }

  test::OptionsScope options;
  test::DevModeScope devMode{false};
  DeclaredBundlePlatform platform;
  test::FakeBackEnd backEnd;
};

TEST_P(AppIdentityText, ReachesTheBackEndRepaired) {
  const Case& c = GetParam();
  HostApp::declareBundle(c.identifier, c.version);
  c.start(test::makeAppSecret(backEnd.baseUrl(), kPartnerCode));
  idle();
  for (int i = 0; i < kHostEvents; ++i) Corvane::logEvent("tap", Dictionary{{"i", i}});
  Corvane::recordError("CheckoutTimeout", "checkout.cc:42");
  for (int tick = 0; tick < 4; ++tick) {
    platform.time.advanceBy(5.0);
    idle();
  }

  std::vector<test::RecordedRequest> handshakes = backEnd.requestsTo(kAuthPath);
  EXPECT_EQ(handshakes.size(), 1u);
  for (const test::RecordedRequest& handshake : handshakes) {
    EXPECT_EQ(textOf(bodyOf(handshake), "appId"), c.appId);
    EXPECT_EQ(handshake.header("v"), signatureFor(handshake))
        << "signed over the bytes sent, the partner code read back under the key prefix";
  }
  EXPECT_EQ(platform.userDefaults().string(c.keyPrefix + "MMP_PartnerCode"), kPartnerCode);

  int hostEvents = 0;
  int ownEvents = 0;
  for (const test::RecordedRequest& batch : backEnd.requestsTo(kEventsPath)) {
    const Dictionary body = bodyOf(batch);
    const Value* events = body.find("events");
    ASSERT_TRUE(events != nullptr && events->list() != nullptr) << batch.body;
    for (const Value& event : *events->list()) {
      EXPECT_EQ(textOf(*event.dictionary(), "appId"), c.appId);
      ++(textOf(*event.dictionary(), "key") == "tap" ? hostEvents : ownEvents);
    }
  }
  EXPECT_EQ(hostEvents, kHostEvents);
  EXPECT_EQ(ownEvents, 2) << "the first open and the session start";

  std::vector<test::RecordedRequest> deviceRecords = backEnd.requestsTo(kDeviceRecordPath);
  EXPECT_EQ(deviceRecords.size(), 1u);
  for (const test::RecordedRequest& upload : deviceRecords) {
    EXPECT_EQ(textOf(bodyOf(upload), "bundleId"), c.appId);
    EXPECT_EQ(textOf(bodyOf(upload), "appVersion"), c.appVersion);
  }

  std::vector<test::RecordedRequest> reports = backEnd.requestsTo(kCrashPath);
  EXPECT_EQ(reports.size(), 1u);
  for (const test::RecordedRequest& report : reports) {
    EXPECT_EQ(textOf(bodyOf(report), "appVersion"), c.appVersion);
    EXPECT_EQ(textOf(bodyOf(report), "stackTrace"), "checkout.cc:42");
  }
}

INSTANTIATE_TEST_SUITE_P(NotUtf8, AppIdentityText, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace corvane
