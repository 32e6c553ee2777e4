#pragma once

#include <string>

#include "corvane/size.h"
#include "fingerprint/fingerprints/device_info_tree_provider.h"
#include "fingerprint/system_control/system_control.h"
#include "platform/device/device.h"

namespace corvane::fingerprint {

class HardwareInfoHarvesting {
 public:
  virtual ~HardwareInfoHarvesting() = default;
  // The kind of device ("iPhone", "iPad").
  virtual std::string deviceType() const = 0;
  // The main screen's size in pixels, both sides positive.
  virtual Size displayResolution() const = 0;
  // The machine model the system reports, or "Undefined".
  virtual std::string deviceModel() const = 0;
};

// The "Hardware" section: device type, device model, display resolution, physical memory and
// processor count. The device object also stands for the main screen and the process information.
class HardwareInfoHarvester final : public DeviceInfoTreeProvider, public HardwareInfoHarvesting {
 public:
  HardwareInfoHarvester(platform::Device& device, SystemControl systemControl)
      : device_(device), systemControl_(systemControl) {}

  DeviceInfoItem buildTree(const ConfigurationHVX& configuration) const override;

  std::string deviceType() const override;
  Size displayResolution() const override;
  std::string deviceModel() const override;

 private:
  platform::Device& device_;
  SystemControl systemControl_;
};

}  // namespace corvane::fingerprint
