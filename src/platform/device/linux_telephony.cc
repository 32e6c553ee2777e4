/*
 * Linux offers no carrier information here, so carrierName is always absent; Platform::telephony
 * hands out one shared instance.
 */
#include "platform/device/telephony.h"
#include "platform/platform.h"

namespace corvane::platform {
namespace {

class LinuxTelephony final : public Telephony {
 public:
  std::optional<std::string> carrierName() override { return std::nullopt; }
};

}  // namespace

Telephony& linuxTelephony() {
  static LinuxTelephony* instance = new LinuxTelephony();
  return *instance;
}

Telephony& Platform::telephony() { return linuxTelephony(); }

}  // namespace corvane::platform
