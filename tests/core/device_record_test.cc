// The device record and its fingerprint keys.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "core/identity/device_info.h"
#include "core/identity/device_names.h"
#include "core/identity/machine_identifier.h"
#include "core/session/session_manager.h"
#include "core/storage/storage_helper.h"
#include "corvane/fingerprinter.h"
#include "platform/device/locale.h"
#include "platform/device/system_name.h"
#include "platform/device/telephony.h"
#include "support/dev_mode.h"
#include "support/fake_back_end.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"
#include "support/output_lines.h"

namespace corvane::core {
namespace {

using Kind = Value::Kind;

// The twenty keys getDeviceInfo is expected to produce, in order, each with the kind its value
// must have; the upload test also checks that each one is in the uploaded body.
const std::vector<std::pair<std::string, Kind>> kRecordKeys = {
    {"sdkDeviceId", Kind::kText},
    {"userId", Kind::kText},
    {"bundleId", Kind::kText},
    {"appVersion", Kind::kText},
    {"os", Kind::kText},
    {"osVersion", Kind::kText},
    {"deviceModel", Kind::kText},
    {"deviceBrand", Kind::kText},
    {"deviceType", Kind::kText},
    {"deviceName", Kind::kText},
    {"deviceIsEmulator", Kind::kBoolean},
    {"deviceIsJailBroken", Kind::kBoolean},
    {"deviceLanguage", Kind::kText},
    {"deviceCountry", Kind::kText},
    {"deviceTimeZone", Kind::kText},
    {"deviceIsTablet", Kind::kBoolean},
    {"deviceBatteryLevel", Kind::kFloat},
    {"deviceBatteryStatus", Kind::kText},
    {"deviceIsCharging", Kind::kBoolean},
    {"deviceCarrier", Kind::kText},
};

// The six keys getFingerprint adds to the session info on top of the record keys; each must appear
// in the uploaded body.
const std::vector<std::string> kFingerprintKeys = {
    "fingerprint", "fingerprintDeviceId", "deviceHadwareId",
    "deviceOSId",  "iOSIdentifiers",      "deviceiOSVendorId",
};

// The size is asserted first so the indexed loop never reads past kRecordKeys; then keys and kinds
// are compared by position, so a right key in the wrong place fails as well.
void expectRecordShape(const Dictionary& record) {
  ASSERT_EQ(record.size(), kRecordKeys.size());
  size_t i = 0;
  for (const Dictionary::Entry& entry : record) {
    EXPECT_EQ(entry.key, kRecordKeys[i].first);
    EXPECT_EQ(entry.value.kind(), kRecordKeys[i].second) << entry.key;
    ++i;
  }
}

std::string text(const Dictionary& record, std::string_view key) {
  const Value* value = record.find(key);
  // A missing key or one of another kind gives the marker text, so the mismatch shows in the
  // expectation instead of dereferencing null.
  return value != nullptr && value->text() != nullptr ? *value->text() : "(not a text)";
}

std::optional<bool> boolean(const Dictionary& record, std::string_view key) {
  const Value* value = record.find(key);
  // A missing key gives nullopt, which equals neither true nor false in the callers' comparisons.
  return value != nullptr ? value->boolean() : std::nullopt;
}

class FakeSystemName : public platform::SystemName {
 public:
  platform::SystemNameRecord read() override {
    platform::SystemNameRecord record;
    // copy neither adds a terminator nor writes past size() - 1 characters, so a name longer than
    // the field is cut and the last byte is left as it was.
    machine.copy(record.machine.data(), record.machine.size() - 1);
    return record;
  }
  // The default machine is the one the first test expects as deviceModel.
  std::string machine = "iPhone14,5";
};

class RecordPlatform : public test::FakePlatform {
 public:
  platform::SystemName& systemName() override { return systemNameFake; }
  FakeSystemName systemNameFake;
};

// The machine identifier is read once per process: each test reads its own platform's.
class MachineScope {
 public:
  // The cache is forgotten on both entry and exit, so no identifier leaks in from an earlier test
  // or out to a later one.
  MachineScope() { forgetSharedMachineIdentifier(); }
  ~MachineScope() { forgetSharedMachineIdentifier(); }
};

class DeviceRecordTest : public testing::Test {
 protected:
  // Changing the fake is not enough, because the identifier is cached per process; forgetting it
  // makes the next read see this machine.
  void useMachine(std::string machine) {
    platform.systemNameFake.machine = std::move(machine);
    forgetSharedMachineIdentifier();
  }

  test::OptionsScope options;
  RecordPlatform platform;
  // Declared after the platform, so it is built after it and destroyed before it.
  MachineScope machineScope;
};

TEST_F(DeviceRecordTest, TwentyKeysInOrderFromThePlatformAndTheIdentity) {
  // With the extra code "abc", the expected bundleId is the fake bundle identifier followed by
  // ".abc".
  options.useExtraCode("abc");
  // The saved user id is what the record reports as userId.
  StorageHelper::shared().save("user-42", "Vemora_MMP_UserID");
  platform.telephonyFake.carrier = "Carrier One";

  Dictionary record = DeviceInfo::getDeviceInfo();
  expectRecordShape(record);
  // sdkDeviceId is taken from the fake's vendor identifier.
  EXPECT_EQ(text(record, "sdkDeviceId"), *platform.deviceFake.vendorIdentifier);
  EXPECT_EQ(text(record, "userId"), "user-42");
  EXPECT_EQ(text(record, "bundleId"), "com.example.host.abc");
  EXPECT_EQ(text(record, "appVersion"), "1.2.3");
  EXPECT_EQ(text(record, "os"), "iOS");
  EXPECT_EQ(text(record, "osVersion"), "17.2");
  EXPECT_EQ(text(record, "deviceModel"), "iPhone14,5");
  EXPECT_EQ(text(record, "deviceBrand"), "Apple");
  EXPECT_EQ(boolean(record, "deviceIsEmulator"), false);
  EXPECT_EQ(boolean(record, "deviceIsJailBroken"), false);
  EXPECT_EQ(text(record, "deviceLanguage"), "en-US");
  EXPECT_EQ(text(record, "deviceCountry"), "US");
  EXPECT_EQ(text(record, "deviceTimeZone"), "America/New_York");
  EXPECT_EQ(boolean(record, "deviceIsTablet"), false);
  EXPECT_EQ(text(record, "deviceCarrier"), "Carrier One");
}

TEST_F(DeviceRecordTest, AbsentPlatformValuesReadAsEmptyTexts) {
  platform.localeFake.languages.clear();
  platform.localeFake.region = std::nullopt;
  platform.telephonyFake.carrier = std::nullopt;
  // The pad idiom is what makes deviceIsTablet true below.
  platform.deviceFake.idiom = platform::UserInterfaceIdiom::kPad;

  Dictionary record = DeviceInfo::getDeviceInfo();
  expectRecordShape(record);
  // No user id was saved in this test, so userId reads as empty.
  EXPECT_EQ(text(record, "userId"), "");
  // Without an extra code the bundleId is the bare identifier, with no trailing dot.
  EXPECT_EQ(text(record, "bundleId"), "com.example.host");
  EXPECT_EQ(text(record, "deviceLanguage"), "");
  EXPECT_EQ(text(record, "deviceCountry"), "");
  EXPECT_EQ(text(record, "deviceCarrier"), "");
  EXPECT_EQ(boolean(record, "deviceIsTablet"), true);
}

TEST_F(DeviceRecordTest, DeviceNameAndTypeFromTheUsersNameOrTheMachine) {
  struct Case {
    std::string name;
    std::string machine;
    std::string deviceName;
    std::string deviceType;
  };
  // Per the rows, a user name of "iPhone", "iphone" or empty is replaced by the name for the
  // machine identifier ("unknown" when the identifier is not in the table), and any other name is
  // kept as is. The type follows the resulting name regardless of case, so "IPHONE" gives iphone;
  // "my iPod and iPad" gives ipod, and a name containing none of them gives ios_device.
  const Case cases[] = {
      {"iPhone", "iPhone14,5", "iPhone 13", "iphone"},
      {"iphone", "iPhone16,2", "iPhone 15 Pro Max", "iphone"},
      {"", "iPod9,1", "7th Gen iPod", "ipod"},
      {"iPhone", "iPad6,11", "iPad (2017)", "ipad"},
      {"iPhone", "AppleTV6,2", "Apple TV 4K", "ios_device"},
      {"iPhone", "iPhone99,1", "unknown", "ios_device"},
      {"iPhone", "x86_64", "iPhone Simulator", "iphone"},
      {"iPhone", "arm64", "iPhone Simulator", "iphone"},
      {"Living room", "iPhone14,5", "Living room", "ios_device"},
      {"Kitchen iPad", "iPhone14,5", "Kitchen iPad", "ipad"},
      {"IPHONE", "iPad6,11", "IPHONE", "iphone"},
      {"my iPod and iPad", "x86_64", "my iPod and iPad", "ipod"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " on " + c.machine);
    platform.deviceFake.deviceName = c.name;
    // useMachine drops the cached identifier between rows, so each row is read against its own
    // machine.
    useMachine(c.machine);
    EXPECT_EQ(DeviceInfo::getDeviceName(), c.deviceName);
    EXPECT_EQ(DeviceInfo::getDeviceType(), c.deviceType);
    // The record must carry the same name and type as the standalone getters.
    Dictionary record = DeviceInfo::getDeviceInfo();
    EXPECT_EQ(text(record, "deviceName"), c.deviceName);
    EXPECT_EQ(text(record, "deviceType"), c.deviceType);
  }
}

TEST_F(DeviceRecordTest, BatteryAsThePlatformReportsIt) {
  struct Case {
    float level;
    platform::BatteryState state;
    std::string status;
    bool charging;
  };
  // Only the charging state makes deviceIsCharging true; a full battery gives false. The unknown
  // level constant passes through unchanged.
  const Case cases[] = {
      {platform::kUnknownBatteryLevel, platform::BatteryState::kUnknown, "UNKNOWN", false},
      {0.5f, platform::BatteryState::kCharging, "CHAGRING", true},
      {1.0f, platform::BatteryState::kFull, "FULL", false},
      {0.25f, platform::BatteryState::kUnplugged, "UNPLUGGED", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    platform.deviceFake.battery = c.level;
    platform.deviceFake.batteryStateValue = c.state;
    Dictionary record = DeviceInfo::getDeviceInfo();
    ASSERT_TRUE(record.contains("deviceBatteryLevel"));
    // The level is compared exactly as the fake reported it, with no rounding or clamping.
    EXPECT_EQ(*record.find("deviceBatteryLevel"), Value(c.level));
    EXPECT_EQ(text(record, "deviceBatteryStatus"), c.status);
    EXPECT_EQ(boolean(record, "deviceIsCharging"), c.charging);
  }
}

TEST_F(DeviceRecordTest, TheRecordGoesToTheDebugLogAsOneLine) {
  test::DevModeScope devMode(true);
  testing::internal::CaptureStdout();
  Dictionary record = DeviceInfo::getDeviceInfo();
  std::vector<std::string> lines = test::outputLines(testing::internal::GetCapturedStdout());
  // Exactly one line: building the record writes nothing else to stdout in dev mode.
  ASSERT_EQ(lines.size(), 1u);
  // The line is "MMP: " followed by the description of the whole record.
  EXPECT_EQ(lines[0], "MMP: " + Value(record).description());
}

// The Linux device, locale and telephony under the fake store and bundle.
class LinuxFactsPlatform : public test::FakePlatform {
 public:
  platform::Device& device() override { return platform::linuxDevice(); }
  platform::Locale& locale() override { return platform::linuxLocale(); }
  platform::Telephony& telephony() override { return platform::linuxTelephony(); }
};

// Runs on the real Linux facts, so only what holds on any Linux host is checked: the shape, no
// carrier, an unknown battery status, and a non-empty os and time zone.
TEST(DeviceRecordOnLinux, EveryKeyWithItsKind) {
  test::OptionsScope options;
  LinuxFactsPlatform platform;
  MachineScope machineScope;
  Dictionary record = DeviceInfo::getDeviceInfo();
  expectRecordShape(record);
  EXPECT_EQ(text(record, "deviceCarrier"), "");
  EXPECT_EQ(text(record, "deviceBatteryStatus"), "UNKNOWN") << "monitoring is off";
  EXPECT_FALSE(text(record, "os").empty());
  EXPECT_FALSE(text(record, "deviceTimeZone").empty());
}

TEST(DeviceNames, EveryIdentifierOnceWithItsName) {
  const auto& names = deviceNames();
  // The six family counts checked below add up to 197, so every entry falls in one of them.
  EXPECT_EQ(names.size(), 197u);
  const std::vector<std::pair<std::string_view, std::string_view>> telling = {
      {"i386", "iPhone Simulator"},
      {"iPhone1,1", "iPhone"},
      {"iPhone9,1", "iPhone 7"},
      {"iPhone9,3", "iPhone 7"},
      {"iPod1,1", "1st Gen iPod"},
      {"iPad6,12", "iPad (2017)"},
      {"Watch1,1", "Apple Watch 38mm case"},
      {"Watch6,18", "Apple Watch Ultra 49mm case (GPS+Cellular)"},
  };
  for (const auto& [identifier, name] : telling) {
    auto found = names.find(identifier);
    ASSERT_NE(found, names.end()) << identifier;
    EXPECT_EQ(found->second, name);
  }
  std::map<std::string, int> families;
  for (const auto& [identifier, name] : names) {
    EXPECT_FALSE(name.empty()) << identifier;
    // The family is the part before the first digit: "iPad6,12" gives "iPad". An identifier
    // without a digit would be taken whole, since substr with npos takes everything.
    size_t digit = identifier.find_first_of("0123456789");
    std::string family(identifier.substr(0, digit));
    // The three simulator identifiers split into "i", "x" and "arm" ("i386", "x86_64", "arm64")
    // and are counted together.
    if (family == "i" || family == "x" || family == "arm") family = "simulator";
    ++families[family];
  }
  EXPECT_EQ(families, (std::map<std::string, int>{{"simulator", 3},
                                                  {"iPhone", 53},
                                                  {"iPod", 7},
                                                  {"iPad", 82},
                                                  {"AppleTV", 8},
                                                  {"Watch", 44}}));
}

// These are the paths the fake back end answers and records.
constexpr const char* kAuthPath = "/public/partner/auth";
constexpr const char* kUpdatePath = "/partner/device-info/update";

class FingerprintKeysTest : public DeviceRecordTest {
 protected:
  void SetUp() override {
    SessionManager::clear();
    // The auth answer carries a token and a 60-second expiry, so the session is valid throughout
    // each test.
    backEnd.answer(kAuthPath, 200,
                   R"({"responseCode":200,"responseText":"OK","data":{"sessionId":"s","token":)"
                   R"("tok-0123456789","sessionExpireTimeInSeconds":60}})");
    SessionManager::authWithBaseUrl("PARTNER", "unused", backEnd.baseUrl());
    // Running until idle lets authentication finish before the test body; failing here stops the
    // test.
    ASSERT_TRUE(platform.time.runUntilIdle());
  }
  // Clearing the session keeps its info and token out of the next test.
  void TearDown() override { SessionManager::clear(); }

  std::vector<test::RecordedRequest> uploads() {
    // Pending timers and requests run first, so uploads that are due are recorded before they are
    // read.
    EXPECT_TRUE(platform.time.runUntilIdle());
    return backEnd.requestsTo(kUpdatePath);
  }

  static std::optional<FingerprintTree> expectedTree() {
    std::optional<FingerprintTree> tree;
    // tree is filled only if the callback runs before getFingerprintTree returns; callers assert
    // that it has a value.
    FingerprinterFactory::getInstance({}).getFingerprintTree(
        [&tree](FingerprintTree built) { tree = std::move(built); });
    return tree;
  }

  test::FakeBackEnd backEnd;
};

TEST_F(FingerprintKeysTest, TheRecordWithSixFingerprintKeysIsUploadedOnceASecondLater) {
  DeviceInfo::getFingerprint();
  // Nothing is sent at 0.999 s; the upload goes at exactly 1 s, and five more seconds add no
  // second one.
  platform.time.advanceBy(0.999);
  EXPECT_TRUE(uploads().empty());
  platform.time.advanceBy(0.001);
  std::vector<test::RecordedRequest> sent = uploads();
  ASSERT_EQ(sent.size(), 1u);
  platform.time.advanceBy(5.0);
  EXPECT_EQ(uploads().size(), 1u);

  Result<Value> body = json::read(sent[0].body);
  ASSERT_TRUE(body.ok());
  ASSERT_NE(body.value().dictionary(), nullptr);
  const Dictionary& uploaded = *body.value().dictionary();
  for (const auto& [key, kind] : kRecordKeys) EXPECT_TRUE(uploaded.contains(key)) << key;
  for (const std::string& key : kFingerprintKeys) EXPECT_TRUE(uploaded.contains(key)) << key;
  const Dictionary info = SessionManager::currentInfo();
  // The body is the session info written as pretty JSON, byte for byte, so the uploaded keys are
  // whatever getFingerprint put into the session info.
  EXPECT_EQ(sent[0].body, json::write(Value(info), json::Style::kPretty).value());

  std::optional<FingerprintTree> tree = expectedTree();
  ASSERT_TRUE(tree.has_value());
  ASSERT_NE(tree->child("Hardware"), nullptr);
  ASSERT_NE(tree->child("Operating System"), nullptr);
  ASSERT_NE(tree->child("Identifiers"), nullptr);
  // The whole fingerprint and the hardware, OS and identifiers keys equal the tree's root and its
  // three children built the same way.
  EXPECT_EQ(text(info, "fingerprint"), tree->fingerprint());
  EXPECT_EQ(text(info, "deviceHadwareId"), tree->child("Hardware")->fingerprint());
  EXPECT_EQ(text(info, "deviceOSId"), tree->child("Operating System")->fingerprint());
  EXPECT_EQ(text(info, "iOSIdentifiers"), tree->child("Identifiers")->fingerprint());
  EXPECT_EQ(text(info, "fingerprintDeviceId"), *platform.deviceFake.vendorIdentifier);
  EXPECT_EQ(text(info, "deviceiOSVendorId"), *platform.deviceFake.vendorIdentifier);
}

TEST_F(FingerprintKeysTest, WithoutAVendorIdentifierTheEarlierDeviceIdStays) {
  // An earlier device id is put into the session info first, to show it survives when no vendor
  // identifier is available.
  SessionManager::updateInfo(Dictionary{{"fingerprintDeviceId", "EARLIER"}});
  platform.deviceFake.vendorIdentifier = std::nullopt;
  DeviceInfo::getFingerprint();
  Dictionary info = SessionManager::currentInfo();
  EXPECT_EQ(text(info, "fingerprintDeviceId"), "EARLIER");
  // Without a vendor identifier, the vendor key holds the fixed text "No identifier".
  EXPECT_EQ(text(info, "deviceiOSVendorId"), "No identifier");
  platform.time.advanceBy(1.0);
  // The upload still happens one second later.
  EXPECT_EQ(uploads().size(), 1u);
}

}  // namespace
}  // namespace corvane::core
