/*
 * Builds the "Hardware" section by reading each value in turn from the platform device and the
 * system-control interface. System reads that fail show as "Undefined". The display size and
 * processor count come straight from the device, which cannot report failure here.
 */
#include "fingerprint/harvesters/hardware_info_harvester.h"

#include <cmath>

#include "fingerprint/harvesters/leaf_text.h"

namespace corvane::fingerprint {

namespace labels = device_info_labels;

DeviceInfoItem HardwareInfoHarvester::buildTree(const ConfigurationHVX&) const {
  // Each value is read in the tree's order, one after the other.
  std::vector<DeviceInfoItem> leaves;
  leaves.push_back(infoItem(labels::kDeviceType, deviceType()));
  leaves.push_back(infoItem(labels::kDeviceModel, deviceModel()));
  leaves.push_back(infoItem(labels::kDisplayResolution, displayResolution().description()));
  // Physical memory is read as a 64-bit count and written in decimal, or as "Undefined".
  leaves.push_back(infoItem(
      labels::kPhysicalMemory,
      leafText(systemControl_.getSystemValue<std::int64_t>(SystemControlFlag::kHwMemsize))));
  leaves.push_back(infoItem(labels::kProcessorCount, std::to_string(device_.processorCount())));
  return categoryItem(labels::kHardware, std::move(leaves));
}

// The device type is the platform device's model text, while the device model below is the
// system-control value.
std::string HardwareInfoHarvester::deviceType() const { return device_.model(); }

Size HardwareInfoHarvester::displayResolution() const {
  platform::Rect bounds = device_.nativeScreenBounds();
  // The absolute values keep both sides positive even when the bounds report negative extents.
  return Size{std::fabs(bounds.width), std::fabs(bounds.height)};
}

std::string HardwareInfoHarvester::deviceModel() const {
  return leafText(systemControl_.getSystemValue<std::string>(SystemControlFlag::kHwModel));
}

}  // namespace corvane::fingerprint
