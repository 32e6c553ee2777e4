/*
 * Builds the device record from the platform, storage and the other DeviceInfo queries, and
 * derives the device name, type and battery status texts. The type is searched for in the name, so
 * it follows the user-given name unless that name falls back to the marketing name table.
 */
#include "base/text.h"
#include "core/identity/device_info.h"
#include "core/identity/device_names.h"
#include "core/logging/logger.h"
#include "core/storage/storage_helper.h"
#include "platform/device/device.h"
#include "platform/device/locale.h"
#include "platform/device/telephony.h"
#include "platform/platform.h"

namespace corvane::core {
namespace {

// A Linux build runs on the machine it reports, not in a simulator of another device.
constexpr bool kDeviceIsEmulator = false;

}  // namespace

Dictionary DeviceInfo::getDeviceInfo() {
  platform::Platform& system = platform::current();
  platform::Device& device = system.device();
  platform::Locale& locale = system.locale();
  std::optional<std::string> carrier = system.telephony().carrierName();
  // A missing user id is stored as "", so the key is always present.
  std::string userId = StorageHelper::shared().getValue(kUserIdKey).value_or("");
  std::vector<std::string> languages = locale.preferredLanguages();

  Dictionary record{
      {"sdkDeviceId", getDeviceId()},
      {"userId", std::move(userId)},
      {"bundleId", getAppId()},
      {"appVersion", getAppVersionName()},
      {"os", device.systemName()},
      {"osVersion", device.systemVersion()},
      {"deviceModel", getDeviceIdentifier()},
      {"deviceBrand", "Apple"},
      {"deviceType", getDeviceType()},
      {"deviceName", getDeviceName()},
      {"deviceIsEmulator", kDeviceIsEmulator},
      {"deviceIsJailBroken", false},
      {"deviceLanguage", languages.empty() ? std::string() : languages.front()},
      {"deviceCountry", locale.regionCode().value_or("")},
      {"deviceTimeZone", locale.timeZoneIdentifier()},
      {"deviceIsTablet", device.userInterfaceIdiom() == platform::UserInterfaceIdiom::kPad},
      {"deviceBatteryLevel", device.batteryLevel()},
      {"deviceBatteryStatus", getDeviceBatteryStatus()},
      {"deviceIsCharging", device.batteryState() == platform::BatteryState::kCharging},
      {"deviceCarrier", carrier.value_or("")},
  };
  // Logger writes the record only in dev mode; the record is returned either way.
  Logger::log(Value(record));
  return record;
}

std::string DeviceInfo::getDeviceName() {
  std::string name = platform::current().device().name();
  // The comparison is exact, so "IPHONE" or "My iPhone" is kept as it stands; only "", "iPhone"
  // and "iphone" fall back to the table.
  if (!name.empty() && name != "iPhone" && name != "iphone") return name;
  const auto& names = deviceNames();
  auto found = names.find(getDeviceIdentifier());
  return found != names.end() ? std::string(found->second) : "unknown";
}

std::string DeviceInfo::getDeviceType() {
  // Lower-casing lets "My iPad" match "ipad"; the order decides ties, so a name holding both
  // "iphone" and "ipad" gives "iphone".
  std::string name = text::lowercased(getDeviceName());
  for (const char* type : {"iphone", "ipod", "ipad"}) {
    if (name.find(type) != std::string::npos) return type;
  }
  return "ios_device";
}

std::string DeviceInfo::getDeviceBatteryStatus() {
  // kUnknown, and any value outside the listed cases, falls through to "UNKNOWN".
  switch (platform::current().device().batteryState()) {
    case platform::BatteryState::kCharging:
      return "CHAGRING";
    case platform::BatteryState::kFull:
      return "FULL";
    case platform::BatteryState::kUnplugged:
      return "UNPLUGGED";
    case platform::BatteryState::kUnknown:
      break;
  }
  return "UNKNOWN";
}

}  // namespace corvane::core
