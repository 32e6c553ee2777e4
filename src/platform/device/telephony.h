#pragma once

#include <optional>
#include <string>

namespace corvane::platform {

// The subscriber's cellular service.
class Telephony {
 public:
  virtual ~Telephony() = default;

  // The name of the cellular provider; absent when there is no provider or it has no name.
  virtual std::optional<std::string> carrierName() = 0;
};

// Linux has no cellular provider.
Telephony& linuxTelephony();

}  // namespace corvane::platform
