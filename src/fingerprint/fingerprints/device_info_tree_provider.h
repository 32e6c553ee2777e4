#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "corvane/configuration_hvx.h"
#include "corvane/device_info_item.h"

namespace corvane::fingerprint {

// Builds a part of the device-information tree afresh on every call.
class DeviceInfoTreeProvider {
 public:
  virtual ~DeviceInfoTreeProvider() = default;

  // The configuration has no effect on the tree; it is passed on unchanged.
  virtual DeviceInfoItem buildTree(const ConfigurationHVX& configuration) const = 0;
};

// A leaf's value when its source reported an error.
inline constexpr std::string_view kUndefined = "Undefined";

inline DeviceInfoItem infoItem(std::string_view label, std::string text) {
  return DeviceInfoItem{std::string(label), DeviceInfoValueType::info(std::move(text)),
                        std::nullopt};
}

inline DeviceInfoItem categoryItem(std::string_view label, std::vector<DeviceInfoItem> children) {
  return DeviceInfoItem{std::string(label), DeviceInfoValueType::category(), std::move(children)};
}

}  // namespace corvane::fingerprint
