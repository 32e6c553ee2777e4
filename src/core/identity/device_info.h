#pragma once

#include <optional>
#include <string>

#include "corvane/network.h"
#include "corvane/value.h"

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

  // The device record the back end learns the device from: 20 keys, every value read afresh, in a
  // fixed order; the whole record goes to the debug log.
  static Dictionary getDeviceInfo();
  // Runs a new SHA-256 fingerprinter and merges the device record with the six fingerprint keys
  // into SessionManager's accumulated record, when the fingerprint tree held any text leaf.
  static void getFingerprint();
  // The name the user gave the device; when that is "", "iPhone" or "iphone", the marketing name
  // of the machine identifier, or "unknown".
  static std::string getDeviceName();
  // "iphone", "ipod", "ipad" (the first that the lower-cased device name contains) or "ios_device".
  static std::string getDeviceType();
  // "CHAGRING" (the back end knows it so), "FULL", "UNPLUGGED" or "UNKNOWN".
  static std::string getDeviceBatteryStatus();
};

}  // namespace corvane::core
