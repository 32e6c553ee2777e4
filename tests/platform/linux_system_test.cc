/*
 * Checks the Linux system-name and interface-address readers against the running machine. The name
 * record must match what uname reports, and the address list must contain the loopback interface
 * with its IPv4 address as numeric text.
 */
#include <gtest/gtest.h>
#include <sys/utsname.h>

#include <algorithm>
#include <string>

#include "platform/device/interface_addresses.h"
#include "platform/device/system_name.h"

namespace corvane::platform {
namespace {

TEST(LinuxSystemName, IsTheUnameRecord) {
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  // The record's fields are character arrays, and data() is read as a NUL-terminated string for
  // the comparison.
  SystemNameRecord record = linuxSystemName().read();
  EXPECT_EQ(std::string(record.machine.data()), names.machine);
  EXPECT_EQ(std::string(record.sysname.data()), "Linux");
  EXPECT_EQ(std::string(record.release.data()), names.release);
}

TEST(LinuxInterfaceAddresses, ListsTheLoopbackAddressesAsNumericText) {
  std::optional<std::vector<InterfaceAddress>> entries = linuxInterfaceAddresses().list();
  ASSERT_TRUE(entries.has_value());
  // True when some entry for interface lo has both the given family and exactly this text.
  auto has = [&](AddressFamily family, const std::string& host) {
    return std::any_of(entries->begin(), entries->end(), [&](const InterfaceAddress& entry) {
      return entry.name == "lo" && entry.family == family && entry.numericHost == host;
    });
  };
  EXPECT_TRUE(has(AddressFamily::kIPv4, "127.0.0.1"));
  // A link-layer entry carries no numeric text.
  for (const InterfaceAddress& entry : *entries) {
    if (entry.family == AddressFamily::kOther) {
      EXPECT_EQ(entry.numericHost, "") << entry.name;
    }
  }
}

}  // namespace
}  // namespace corvane::platform
