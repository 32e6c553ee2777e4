/*
 * Builds the interface-address list from getifaddrs. Each entry's family is classified, and IPv4
 * and IPv6 addresses are turned into numeric text with getnameinfo. The system's list is freed
 * before the copied entries are returned.
 */
#include <ifaddrs.h>
#include <netdb.h>
#include <sys/socket.h>

#include <array>
#include <memory>

#include "platform/device/interface_addresses.h"
#include "platform/platform.h"

namespace corvane::platform {
namespace {

AddressFamily familyOf(const sockaddr& address) {
  switch (address.sa_family) {
    case AF_INET:
      return AddressFamily::kIPv4;
    case AF_INET6:
      return AddressFamily::kIPv6;
    default:
      return AddressFamily::kOther;
  }
}

// The numeric host text; a failed conversion leaves the zero-filled buffer, the empty text.
std::string numericHost(const sockaddr& address) {
  std::array<char, NI_MAXHOST> host{};
  // Entries of other families never reach here, so the sockaddr_in6 length is used only for
  // AF_INET6.
  socklen_t length = address.sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
  getnameinfo(&address, length, host.data(), host.size(), nullptr, 0, NI_NUMERICHOST);
  // This forces a terminator even if getnameinfo filled the whole buffer.
  host.back() = '\0';
  return std::string(host.data());
}

class LinuxInterfaceAddresses final : public InterfaceAddresses {
 public:
  std::optional<std::vector<InterfaceAddress>> list() override {
    ifaddrs* first = nullptr;
    if (getifaddrs(&first) != 0) return std::nullopt;
    // The owner frees the list on every exit, including when push_back throws. Names are copied
    // into std::string before the list is freed.
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(first, &freeifaddrs);
    std::vector<InterfaceAddress> entries;
    for (const ifaddrs* entry = first; entry != nullptr; entry = entry->ifa_next) {
      if (entry->ifa_name == nullptr || entry->ifa_addr == nullptr) continue;
      AddressFamily family = familyOf(*entry->ifa_addr);
      // Entries of other families stay in the list, with empty host text.
      entries.push_back({entry->ifa_name, family,
                         family == AddressFamily::kOther ? "" : numericHost(*entry->ifa_addr)});
    }
    return entries;
  }
};

}  // namespace

InterfaceAddresses& linuxInterfaceAddresses() {
  static LinuxInterfaceAddresses* instance = new LinuxInterfaceAddresses();
  return *instance;
}

InterfaceAddresses& Platform::interfaceAddresses() { return linuxInterfaceAddresses(); }

}  // namespace corvane::platform
