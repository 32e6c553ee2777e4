#pragma once

#include <mutex>
#include <string>

#include "platform/device/system_name.h"

namespace corvane::core {

// The hardware model code (the machine field of the system name record), which goes into every
// device record and crash report. The record is read once, at construction; the text is computed
// at the first call and kept once it is not empty.
class MachineIdentifier {
 public:
  explicit MachineIdentifier(platform::SystemName& systemName);

  std::string get();

 private:
  const platform::SystemNameRecord systemInfo_;
  std::mutex mutex_;
  std::string identifier_;
};

// Makes the next DeviceInfo::getDeviceIdentifier() read the system name record of the platform in
// force then, as the first call of a process does; for test fixtures.
void forgetSharedMachineIdentifier();

}  // namespace corvane::core
