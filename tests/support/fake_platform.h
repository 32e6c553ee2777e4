#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/defaults/user_defaults.h"
#include "platform/device/bundle.h"
#include "platform/device/device.h"
#include "platform/device/locale.h"
#include "platform/device/telephony.h"
#include "platform/files/app_directories.h"
#include "platform/http/curl_transport.h"
#include "platform/platform.h"
#include "support/fake_keychain.h"
#include "support/fake_sha256_facility.h"
#include "support/fake_system_values.h"
#include "support/manual_clock.h"
#include "support/sdk_state_scope.h"
#include "support/temp_directory.h"

namespace corvane::test {

// Device answers a test sets field by field before the SDK reads them.
class FakeDevice : public platform::Device {
 public:
  std::string model() override { return modelName; }
  std::string name() override { return deviceName; }
  std::string systemName() override { return systemNameText; }
  std::string systemVersion() override { return systemVersionText; }
  platform::UserInterfaceIdiom userInterfaceIdiom() override { return idiom; }
  float batteryLevel() override { return battery; }
  platform::BatteryState batteryState() override { return batteryStateValue; }
  std::optional<std::string> identifierForVendor() override { return vendorIdentifier; }
  platform::Rect nativeScreenBounds() override { return screen; }
  int processorCount() override { return processors; }

  std::string modelName = "iPhone";
  std::optional<std::string> vendorIdentifier = "6F9619FF-8B86-4D01-B42D-00C04FC964FF";
  platform::Rect screen{0, 0, 390, 844};
  int processors = 6;
  std::string deviceName = "iPhone";
  std::string systemNameText = "iOS";
  std::string systemVersionText = "17.2";
  platform::UserInterfaceIdiom idiom = platform::UserInterfaceIdiom::kPhone;
  // Unknown, as without battery monitoring.
  float battery = platform::kUnknownBatteryLevel;
  platform::BatteryState batteryStateValue = platform::BatteryState::kUnknown;
};

class FakeLocale : public platform::Locale {
 public:
  std::vector<std::string> preferredLanguages() override { return languages; }
  std::optional<std::string> regionCode() override { return region; }
  std::string timeZoneIdentifier() override { return timeZone; }

  std::vector<std::string> languages{"en-US", "fr"};
  std::optional<std::string> region = "US";
  std::string timeZone = "America/New_York";
};

class FakeTelephony : public platform::Telephony {
 public:
  std::optional<std::string> carrierName() override { return carrier; }

  std::optional<std::string> carrier;  // no provider
};

class FakeBundle : public platform::Bundle {
 public:
  std::optional<std::string> bundleIdentifier() override { return identifier; }
  std::optional<Dictionary> infoDictionary() override { return info; }

  std::optional<std::string> identifier = "com.example.host";
  std::optional<Dictionary> info = Dictionary{{"CFBundleShortVersionString", "1.2.3"}};
};

// The app's directories inside a temporary directory of the test's own.
class FakeAppDirectories : public platform::AppDirectories {
 public:
  std::filesystem::path documents() override {
    return ensure((inMemory_ ? inMemory_->path() : root.path()) / "Documents");
  }
  std::filesystem::path data() override { return ensure(root.path() / "Library"); }

  // From now on the documents (the event store's home) live in a temporary directory of their
  // own on RAM-backed storage where the machine has it: for a test whose store would otherwise
  // spend its time waiting for the disk.
  void keepDocumentsInMemory() { inMemory_.emplace(TempDirectory::ramBackedParent()); }

  TempDirectory root;

 private:
  std::optional<TempDirectory> inMemory_;

  static std::filesystem::path ensure(const std::filesystem::path& path) {
    std::filesystem::create_directories(path);
    return path;
  }
};

// A platform whose device, bundle, directories, keychain, locale, telephony, system values and
// SHA-256 facility are fakes, whose user defaults live in the fake data directory, whose time is a
// manual clock and whose transport is the real one completing on that clock's scheduler; every
// other service is the real one. Installed for its own lifetime; the SDK's process-wide state is
// reset when it is installed and once its work has stopped (SdkStateScope).
class FakePlatform : public platform::Platform {
 public:
  FakePlatform() : scope_(*this) {}
  // Work still running must not outlive the installation and reach the real platform.
  ~FakePlatform() override {
    transport.stop();
    time.scheduler().stop();
  }

  platform::AppDirectories& appDirectories() override { return directories; }
  platform::Bundle& bundle() override { return bundleFake; }
  platform::Device& device() override { return deviceFake; }
  platform::UserDefaults& userDefaults() override { return *defaults; }
  platform::Keychain& keychain() override { return keychainFake; }
  platform::Locale& locale() override { return localeFake; }
  platform::Telephony& telephony() override { return telephonyFake; }
  platform::Sha256Facility& sha256Facility() override { return sha256Fake; }
  platform::SystemValues& systemValues() override { return systemValuesFake; }
  platform::dispatch::Scheduler& dispatch() override { return time.scheduler(); }
  platform::HttpTransport& httpTransport() override { return transport; }

  // First: it resets before anything is installed and after everything else has stopped.
  SdkStateScope sdkState;
  FakeAppDirectories directories;
  FakeBundle bundleFake;
  FakeDevice deviceFake;
  std::unique_ptr<platform::UserDefaults> defaults =
      platform::UserDefaults::open(directories.data() / "standard.defaults");
  FakeKeychain keychainFake;
  FakeLocale localeFake;
  FakeTelephony telephonyFake;
  FakeSha256Facility sha256Fake;
  FakeSystemValues systemValuesFake;
  ManualClock time;
  platform::CurlTransport transport{time.scheduler()};

 private:
  platform::ScopedPlatform scope_;
};

}  // namespace corvane::test
