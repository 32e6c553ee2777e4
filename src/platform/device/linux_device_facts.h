#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/device/device.h"

// How the Linux device reads its facts from the files the system keeps, each source a parameter
// so that any machine's files can stand in.
namespace corvane::platform::linux_device_facts {

// The fields of an os-release file that name the system.
struct OsRelease {
  std::optional<std::string> name;       // NAME, like "Debian GNU/Linux"
  std::optional<std::string> id;         // ID, like "debian"
  std::optional<std::string> versionId;  // VERSION_ID, like "12"
};

// Reads the KEY=value lines of an os-release file: values plain or quoted (single or double, with
// backslash escapes inside double quotes); comments, blank and malformed lines are skipped, and an
// empty value counts as absent.
OsRelease parseOsRelease(std::string_view text);

// The pad idiom for the firmware's tablet (30) and detachable (32) chassis types; unspecified for
// every other chassis and when the type is unknown.
UserInterfaceIdiom idiomOfChassis(const std::optional<std::string>& chassisType);

struct Battery {
  float level = kUnknownBatteryLevel;
  BatteryState state = BatteryState::kUnknown;
};

// The first supply of type "Battery" under the kernel's power-supply directory, in name order: its
// capacity as a level and its status as a state ("Charging", "Full", "Discharging"; "Not charging"
// means plugged in and holding its charge, which reads as full). Unknown without a battery.
Battery readBattery(const std::filesystem::path& powerSupplyDirectory);

}  // namespace corvane::platform::linux_device_facts
