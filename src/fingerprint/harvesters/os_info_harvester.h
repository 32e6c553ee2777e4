#pragma once

#include <string>

#include "fingerprint/fingerprints/device_info_tree_provider.h"
#include "fingerprint/system_control/system_control.h"

namespace corvane::fingerprint {

// The operating system's values as the system reports them, each "Undefined" when unreadable.
class OSInfoHarvesting {
 public:
  virtual ~OSInfoHarvesting() = default;
  // The build (kern.osversion).
  virtual std::string osBuild() const = 0;
  // The release (kern.osrelease).
  virtual std::string osVersion() const = 0;
  virtual std::string osType() const = 0;
  virtual std::string kernelVersion() const = 0;
};

// The "Operating System" section: OS release, OS type, OS version and kernel version.
class OSInfoHarvester final : public DeviceInfoTreeProvider, public OSInfoHarvesting {
 public:
  DeviceInfoItem buildTree(const ConfigurationHVX& configuration) const override;

  std::string osBuild() const override;
  std::string osVersion() const override;
  std::string osType() const override;
  std::string kernelVersion() const override;

 private:
  std::string text(SystemControlFlag flag) const;

  SystemControl systemControl_;
};

}  // namespace corvane::fingerprint
