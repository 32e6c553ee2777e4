#pragma once

#include <optional>
#include <vector>

#include "platform/device/interface_addresses.h"

namespace corvane::test {

// The device's interface addresses as the test lists them; absent: the list cannot be read.
class FakeInterfaceAddresses : public platform::InterfaceAddresses {
 public:
  std::optional<std::vector<platform::InterfaceAddress>> list() override { return entries; }
  std::optional<std::vector<platform::InterfaceAddress>> entries;
};

}  // namespace corvane::test
