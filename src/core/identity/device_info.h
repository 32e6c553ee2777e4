#pragma once

#include <optional>
#include <string>

#include "corvane/network.h"

namespace corvane::core {

// The identity of this installation, app and device, asked again and again by the rest of the SDK.
class DeviceInfo {
 public:
  // The stored SDK device id, created from the vendor identifier when none (or "") is stored.
  static std::string getDeviceId();
  // The bundle identifier ("" when none), followed by "." and extraCode when that is not empty;
  // computed afresh at each call.
  static std::string getAppId();
  // The machine identifier (hardware model code), computed once and then kept.
  static std::string getDeviceIdentifier();
  // The bundle's "CFBundleShortVersionString" when it is a text; "" otherwise.
  static std::string getAppVersionName();
  // The numeric address of the interface: of all its IPv4 and IPv6 entries the one listed last;
  // absent when the list cannot be read or holds no such entry.
  static std::optional<std::string> getIPAddress(Network network);
};

}  // namespace corvane::core
