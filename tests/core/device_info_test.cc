/*
 * Checks how DeviceInfo derives app, device and network identity from a fake platform: the bundle
 * identifier and short version, the vendor identifier and its stored copy, and interface addresses
 * by network. It also checks the machine name that MachineIdentifier reads through SystemName.
 * IdentityPlatform swaps in an address list that tests can set. OptionsScope sets the extra code
 * that suffixes the app id and prefixes the store key of the device id.
 */
#include "core/identity/device_info.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <string>
#include <vector>

#include "core/identity/machine_identifier.h"
#include "platform/device/interface_addresses.h"
#include "platform/device/system_name.h"
#include "support/fake_interface_addresses.h"
#include "support/fake_platform.h"
#include "support/options_scope.h"

namespace corvane::core {
namespace {

using platform::AddressFamily;
using platform::InterfaceAddress;

// Overrides the platform's interface addresses with a fake whose entries each test sets, including
// nullopt for no list at all.
class IdentityPlatform : public test::FakePlatform {
 public:
  platform::InterfaceAddresses& interfaceAddresses() override { return addresses; }
  test::FakeInterfaceAddresses addresses;
};

class DeviceInfoTest : public testing::Test {
 protected:
  test::OptionsScope options;

  IdentityPlatform platform;
};

// The id is the bundle identifier, then "." and the extra code when that code is non-empty. A
// missing identifier counts as empty, which gives ".abc".
TEST_F(DeviceInfoTest, AppIdFollowsTheExtraCodeInForce) {
  platform.bundleFake.identifier = "com.example.host";
  EXPECT_EQ(DeviceInfo::getAppId(), "com.example.host");
  options.useExtraCode("abc");
  EXPECT_EQ(DeviceInfo::getAppId(), "com.example.host.abc");
  options.useExtraCode("");
  EXPECT_EQ(DeviceInfo::getAppId(), "com.example.host");

  platform.bundleFake.identifier = std::nullopt;
  EXPECT_EQ(DeviceInfo::getAppId(), "");
  options.useExtraCode("abc");
  EXPECT_EQ(DeviceInfo::getAppId(), ".abc");
}

// Only a text under the short version key counts. A number there, only the build version key, or
// no info dictionary at all each give empty text.
TEST_F(DeviceInfoTest, AppVersionIsTheShortVersionText) {
  platform.bundleFake.info = Dictionary{{"CFBundleShortVersionString", "1.2.3"}};
  EXPECT_EQ(DeviceInfo::getAppVersionName(), "1.2.3");
  platform.bundleFake.info = Dictionary{{"CFBundleShortVersionString", 123}};
  EXPECT_EQ(DeviceInfo::getAppVersionName(), "");
  platform.bundleFake.info = Dictionary{{"CFBundleVersion", "7"}};
  EXPECT_EQ(DeviceInfo::getAppVersionName(), "");
  platform.bundleFake.info = std::nullopt;
  EXPECT_EQ(DeviceInfo::getAppVersionName(), "");
}

// The first read stores the vendor id under the key with the extra code as prefix. Later reads
// return that stored copy even after the vendor id is gone.
TEST_F(DeviceInfoTest, DeviceIdComesFromTheStore) {
  options.useExtraCode("abc");
  platform.deviceFake.vendorIdentifier = "6F9619FF-8B86-4D01-B42D-00C04FC964FF";
  EXPECT_EQ(DeviceInfo::getDeviceId(), "6F9619FF-8B86-4D01-B42D-00C04FC964FF");
  platform.deviceFake.vendorIdentifier = std::nullopt;
  EXPECT_EQ(DeviceInfo::getDeviceId(), "6F9619FF-8B86-4D01-B42D-00C04FC964FF");
  EXPECT_EQ(platform.userDefaults().string("abcMMP_DeviceId"),
            "6F9619FF-8B86-4D01-B42D-00C04FC964FF");
}

// For wifi, the last en0 entry of family IPv4 or IPv6 wins, which here is the IPv6 one. Names
// match exactly, so EN0 and en1 are skipped. Cellular takes the only pdp_ip0 entry.
TEST_F(DeviceInfoTest, IpAddressIsTheLastMatchingEntry) {
  auto entry = [](std::string name, AddressFamily family, std::string host) {
    return InterfaceAddress{std::move(name), family, std::move(host)};
  };
  platform.addresses.entries = std::vector{
      entry("en0", AddressFamily::kOther, ""),
      entry("en0", AddressFamily::kIPv4, "192.0.2.7"),
      entry("pdp_ip0", AddressFamily::kIPv4, "198.51.100.4"),
      entry("en0", AddressFamily::kIPv6, "fe80::1%en0"),
      entry("EN0", AddressFamily::kIPv4, "203.0.113.9"),
      entry("en1", AddressFamily::kIPv4, "203.0.113.10"),
  };
  EXPECT_EQ(DeviceInfo::getIPAddress(Network::wifi), "fe80::1%en0");
  EXPECT_EQ(DeviceInfo::getIPAddress(Network::cellular), "198.51.100.4");

  platform.addresses.entries = std::vector{entry("en0", AddressFamily::kOther, "")};
  EXPECT_EQ(DeviceInfo::getIPAddress(Network::wifi), std::nullopt) << "a link-layer entry only";
  platform.addresses.entries = std::vector{entry("en0", AddressFamily::kIPv4, "")};
  EXPECT_EQ(DeviceInfo::getIPAddress(Network::wifi), "") << "a failed conversion is kept";
  platform.addresses.entries = std::vector<InterfaceAddress>{};
  // An empty list and a missing list both give nullopt, unlike an entry whose host is empty.
  EXPECT_EQ(DeviceInfo::getIPAddress(Network::wifi), std::nullopt);
  platform.addresses.entries = std::nullopt;
  EXPECT_EQ(DeviceInfo::getIPAddress(Network::wifi), std::nullopt);
}

// Counts calls to read so the test can prove that MachineIdentifier caches the record it read.
class CountingSystemName : public platform::SystemName {
 public:
  platform::SystemNameRecord read() override {
    ++reads;
    return record;
  }
  platform::SystemNameRecord record;
  int reads = 0;
};

// The 12-byte machine field has NUL bytes inside it. Each zero byte is skipped rather than taken
// as the end, so "x86", "_64" and "arm" are joined. The record is read once, however often get is
// called.
TEST(MachineIdentifier, SkipsZeroBytesAndReadsTheRecordOnce) {
  CountingSystemName systemName;
  std::string field("x86\0_64\0\0arm", 12);
  std::copy(field.begin(), field.end(), systemName.record.machine.begin());
  MachineIdentifier identifier(systemName);
  EXPECT_EQ(identifier.get(), "x86_64arm");
  EXPECT_EQ(identifier.get(), "x86_64arm");
  EXPECT_EQ(systemName.reads, 1);

  CountingSystemName empty;
  EXPECT_EQ(MachineIdentifier(empty).get(), "");
}

// Compares with the machine field that uname returns on the real system. The second call must give
// the same text.
TEST(DeviceInfo, DeviceIdentifierIsTheMachineOfThisSystem) {
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  EXPECT_EQ(DeviceInfo::getDeviceIdentifier(), names.machine);
  EXPECT_EQ(DeviceInfo::getDeviceIdentifier(), names.machine);
}

// Parsing matches exactly and is case-sensitive, so "EN0" and the empty text give nullopt.
TEST(Network, RawValues) {
  EXPECT_EQ(rawValue(Network::wifi), "en0");
  EXPECT_EQ(rawValue(Network::cellular), "pdp_ip0");
  EXPECT_EQ(networkFromRawValue("en0"), Network::wifi);
  EXPECT_EQ(networkFromRawValue("pdp_ip0"), Network::cellular);
  EXPECT_EQ(networkFromRawValue("EN0"), std::nullopt);
  EXPECT_EQ(networkFromRawValue(""), std::nullopt);
}

}  // namespace
}  // namespace corvane::core
