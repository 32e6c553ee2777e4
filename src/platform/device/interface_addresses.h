#pragma once

#include <optional>
#include <string>
#include <vector>

namespace corvane::platform {

enum class AddressFamily { kIPv4, kIPv6, kOther };

// One entry of the device's list of interface addresses.
struct InterfaceAddress {
  std::string name;
  AddressFamily family = AddressFamily::kOther;
  // The address as numeric host text (getnameinfo with NI_NUMERICHOST) for the IPv4 and IPv6
  // families; the empty text for other families and when the conversion fails.
  std::string numericHost;
};

class InterfaceAddresses {
 public:
  virtual ~InterfaceAddresses() = default;

  // Every entry, in the order the system lists them; absent when the list cannot be read.
  virtual std::optional<std::vector<InterfaceAddress>> list() = 0;
};

// The Linux list: getifaddrs, each address converted with getnameinfo. Entries without a name or
// an address are left out.
InterfaceAddresses& linuxInterfaceAddresses();

}  // namespace corvane::platform
