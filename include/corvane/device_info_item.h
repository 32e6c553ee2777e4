#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/export.h"

namespace corvane {

// The value of a device-information item: a leaf's text (info), or nothing for the root and the
// sections (category).
class DeviceInfoValueType {
 public:
  static DeviceInfoValueType info(std::string text) { return DeviceInfoValueType(std::move(text)); }
  static DeviceInfoValueType category() { return DeviceInfoValueType(std::nullopt); }

  bool isCategory() const { return !text_.has_value(); }
  // The text of an info value; null for a category.
  const std::string* infoText() const { return text_ ? &*text_ : nullptr; }

  friend bool operator==(const DeviceInfoValueType&, const DeviceInfoValueType&) = default;

 private:
  explicit DeviceInfoValueType(std::optional<std::string> text) : text_(std::move(text)) {}

  std::optional<std::string> text_;
};

// One node of the device-information tree. A children list that is present (even empty) makes the
// node's fingerprint come from its children; a node without one is hashed from its own value.
struct CORVANE_EXPORT DeviceInfoItem {
  std::string label;
  DeviceInfoValueType value = DeviceInfoValueType::category();
  std::optional<std::vector<DeviceInfoItem>> children;

  // The direct child with the given label; null when there is none.
  const DeviceInfoItem* child(std::string_view childLabel) const;

  friend bool operator==(const DeviceInfoItem&, const DeviceInfoItem&) = default;
};

// The labels of the device-information tree, in tree order. Every device has the same labels.
namespace device_info_labels {
inline constexpr std::string_view kDeviceFingerprint = "Device Fingerprint";
inline constexpr std::string_view kHardware = "Hardware";
inline constexpr std::string_view kDeviceType = "Device type";
inline constexpr std::string_view kDeviceModel = "Device model";
inline constexpr std::string_view kDisplayResolution = "Display resolution";
inline constexpr std::string_view kPhysicalMemory = "Physical memory";
inline constexpr std::string_view kProcessorCount = "Processor count";
inline constexpr std::string_view kOperatingSystem = "Operating System";
inline constexpr std::string_view kOsRelease = "OS release";
inline constexpr std::string_view kOsType = "OS type";
inline constexpr std::string_view kOsVersion = "OS version";
inline constexpr std::string_view kKernelVersion = "Kernel version";
inline constexpr std::string_view kIdentifiers = "Identifiers";
inline constexpr std::string_view kVendorIdentifier = "Vendor identifier";
}  // namespace device_info_labels

}  // namespace corvane
